#pragma once

#include <cstddef>

#include "search/match/StopToken.h"
#include "search/source/ByteSource.h"

// One line without end: 'a's with a 'Z' every 100,000 bytes. Stops `stop` once it has
// served stop_after bytes, so that a test sees how soon a searcher stops inside a line.
class EndlessLineSource : public trovex::source::ByteSource {
  public:
    EndlessLineSource(trovex::match::StopToken* stop, size_t stop_after)
        : stop_(stop), stop_after_(stop_after)
    {
    }

    ssize_t Read(char* buf, size_t cap) override
    {
        for (size_t i = 0; i < cap; ++i) {
            buf[i] = (served_ + i) % 100000 == 0 ? 'Z' : 'a';
        }
        served_ += cap;
        if (served_ >= stop_after_) {
            stop_->Stop();
        }
        return static_cast<ssize_t>(cap);
    }

    size_t served() const { return served_; }

  private:
    trovex::match::StopToken* stop_;
    size_t stop_after_;
    size_t served_ = 0;
};
