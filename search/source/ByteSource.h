#pragma once

#include <sys/types.h>

#include <cstddef>

namespace trovex::source {

// A stream of bytes that a FileSearcher reads from start to end.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Reads up to cap bytes into buf; returns the count, 0 at the end, -1 on a read error.
    // Must not throw.
    virtual ssize_t Read(char* buf, size_t cap) = 0;
};

}  // namespace trovex::source
