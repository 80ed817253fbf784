#pragma once

#include <sys/types.h>

#include <cstddef>
#include <vector>

#include "search/source/ByteSource.h"
#include "search/walk/TextRanges.h"

namespace trovex::walk {

// Reads the ranges of an open file one after the other, as one stream, with pread: the
// descriptor's offset is neither used nor moved. A range the file ends before ends early.
//
// Used by one thread at a time; the descriptor and the ranges stay the caller's and outlive it.
class RangeSource : public source::ByteSource {
  public:
    RangeSource(int fd, const std::vector<TextRange>& ranges) : fd_(fd), ranges_(ranges) {}

    // Fills as much of buf as the ranges have, a pread per range at least.
    ssize_t Read(char* buf, size_t cap) override;

  private:
    const int fd_;
    const std::vector<TextRange>& ranges_;
    size_t range_ = 0;  // the range being read
    uint64_t at_ = 0;   // the next offset to read in it; 0 before its first read
};

}  // namespace trovex::walk
