#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace trovex::source {

// A stream of bytes that a FileSearcher reads from start to end.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Reads up to cap bytes into buf; returns the count, 0 at the end, -1 on a read error with
    // errno saying why (a source that reports an error late keeps its errno for then). Must not
    // throw.
    virtual ssize_t Read(char* buf, size_t cap) = 0;
};

// The errno that a Read returning -1 left, or EIO when it left none: never 0.
inline int failed_read_errno()
{
    return errno != 0 ? errno : EIO;
}

}  // namespace trovex::source
