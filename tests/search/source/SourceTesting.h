#pragma once
// Sources and readers for the tests of ByteSource wrappers.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "search/source/ByteSource.h"

// Serves its text, then fails every Read, as a file whose disk gives up part way would.
class FailingSource : public trovex::source::ByteSource {
  public:
    explicit FailingSource(std::string_view text) : text_(text) {}

    ssize_t Read(char* buf, size_t cap) override
    {
        if (text_.empty()) {
            return -1;
        }
        size_t n = text_.copy(buf, cap);
        text_.remove_prefix(n);
        return static_cast<ssize_t>(n);
    }

  private:
    std::string_view text_;  // what is left to serve
};

// Reads source to its end asking `cap` bytes at a time; fails the test on a read error or on a
// Read that returns more than `max_read` bytes.
inline std::string DrainSource(trovex::source::ByteSource& source, size_t cap, size_t max_read)
{
    std::string out;
    std::string buf(cap, '\0');
    for (;;) {
        const ssize_t got = source.Read(buf.data(), cap);
        if (got <= 0) {
            EXPECT_EQ(got, 0);
            return out;
        }
        EXPECT_LE(static_cast<size_t>(got), std::min(cap, max_read));
        out.append(buf.data(), static_cast<size_t>(got));
    }
}
