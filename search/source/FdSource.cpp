/*
 * Reads a descriptor with read(2) and counts the expected bytes down, so a known size ends the
 * stream without a further call.
 */
#include "search/source/FdSource.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace trovex::source {

ssize_t FdSource::Read(char* buf, size_t cap)
{
    if (left_ == 0) {
        return 0;
    }
    if (left_ != kUnknownSize) {
        cap = static_cast<size_t>(std::min<uint64_t>(cap, left_));
    }
    for (;;) {
        ssize_t n = ::read(fd_, buf, cap);
        // errno means something only when n is negative; after a success it may be stale.
        if (n >= 0 || errno != EINTR) {
            if (n > 0 && left_ != kUnknownSize) {
                left_ -= static_cast<uint64_t>(n);
            }
            return n;
        }
    }
}

}  // namespace trovex::source
