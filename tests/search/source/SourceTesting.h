#pragma once
// Sources and readers for the tests of ByteSource wrappers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "search/source/ByteSource.h"

// Serves its text, then fails every Read with `error` in errno, as a file whose disk gives up
// part way would.
class FailingSource : public trovex::source::ByteSource {
  public:
    explicit FailingSource(std::string_view text, int error = EIO) : text_(text), error_(error) {}

    ssize_t Read(char* buf, size_t cap) override
    {
        if (text_.empty()) {
            errno = error_;
            return -1;
        }
        size_t n = text_.copy(buf, cap);
        text_.remove_prefix(n);
        return static_cast<ssize_t>(n);
    }

  private:
    std::string_view text_;  // what is left to serve
    int error_;
};

// Passes on the first `offset` bytes of `inner`, then fails every Read with `error` in errno: a
// real file (or any source) that breaks at a chosen offset. A shorter stream ends as it is.
class FailsAtOffset : public trovex::source::ByteSource {
  public:
    FailsAtOffset(trovex::source::ByteSource& inner, uint64_t offset, int error = EIO)
        : inner_(inner), left_(offset), error_(error)
    {
    }

    ssize_t Read(char* buf, size_t cap) override
    {
        if (left_ == 0) {
            errno = error_;
            return -1;
        }
        const ssize_t got = inner_.Read(buf, static_cast<size_t>(std::min<uint64_t>(cap, left_)));
        if (got > 0)
            left_ -= static_cast<uint64_t>(got);
        return got;
    }

  private:
    trovex::source::ByteSource& inner_;
    uint64_t left_;  // bytes still passed on before the failure
    int error_;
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
