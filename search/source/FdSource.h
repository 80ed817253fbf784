#pragma once

#include <cstdint>
#include <limits>

#include "search/source/ByteSource.h"

namespace trovex::source {

// Reads an open file descriptor from its current offset. The descriptor stays the
// caller's: FdSource neither closes it nor changes its flags.
class FdSource : public ByteSource {
  public:
    static constexpr uint64_t kUnknownSize = std::numeric_limits<uint64_t>::max();

    // `size`, when known (a regular file's size at open), ends the stream once that many
    // bytes were read, which spares the read that would only report the end. A file that
    // grows meanwhile is read as it was when opened.
    explicit FdSource(int fd, uint64_t size = kUnknownSize) : fd_(fd), left_(size) {}

    // Retries reads interrupted by a signal, so -1 always means a real error (errno says
    // which).
    ssize_t Read(char* buf, size_t cap) override;

  private:
    int fd_;
    uint64_t left_;  // bytes still expected; kUnknownSize when not known
};

}  // namespace trovex::source
