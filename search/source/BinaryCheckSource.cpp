#include "search/source/BinaryCheckSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace trovex::source {

ssize_t BinaryCheckSource::Read(char* buf, size_t cap)
{
    if (failed_errno_ != 0) {
        errno = failed_errno_;
        failed_errno_ = 0;
        return -1;
    }
    if (ended_ || cap == 0) {
        return 0;
    }
    const size_t want = std::min(cap, kBlockSize);
    size_t have = 0;
    while (have < want) {
        const ssize_t got = inner_.Read(buf + have, want - have);
        if (got <= 0) {
            ended_ = true;
            if (got < 0) {
                if (have == 0) {
                    return -1;
                }
                // Reported on the next Read, after the bytes read before it.
                failed_errno_ = failed_read_errno();
            }
            break;
        }
        have += std::min(static_cast<size_t>(got), want - have);
    }
    if (have != 0 && std::memchr(buf, '\0', have) != nullptr) {
        binary_ = true;
        ended_ = true;
        failed_errno_ = 0;
        return 0;
    }
    yielded_ += have;
    return static_cast<ssize_t>(have);
}

}  // namespace trovex::source
