/*
 * Fills the buffer across range borders, keeping its place between calls, so a range larger than
 * the buffer continues in the next one.
 */
#include "search/walk/RangeSource.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace trovex::walk {

ssize_t RangeSource::Read(char* buf, size_t cap)
{
    size_t have = 0;
    while (have < cap && range_ < ranges_.size()) {
        const TextRange& range = ranges_[range_];
        // At 0 this jumps to the range's start; later it keeps the progress made.
        at_ = std::max(at_, range.offset);
        const auto want = static_cast<size_t>(std::min<uint64_t>(cap - have, range.end - at_));
        ssize_t got = 0;
        do {
            got = pread(fd_, buf + have, want, static_cast<off_t>(at_));
        } while (got < 0 && errno == EINTR);
        if (got < 0)
            return have > 0 ? static_cast<ssize_t>(have) : -1;  // the error comes again next
        at_ += static_cast<uint64_t>(got);
        have += static_cast<size_t>(got);
        // A read of 0 bytes must also move on, or a shortened file would loop forever.
        if (got == 0 || at_ >= range.end) {
            ++range_;
            at_ = 0;
        }
    }
    return static_cast<ssize_t>(have);
}

}  // namespace trovex::walk
