/*
 * Copies from the front of a view and shrinks it, until an empty view gives 0.
 */
#include "search/source/MemorySource.h"

#include <algorithm>
#include <cstring>

namespace trovex::source {

ssize_t MemorySource::Read(char* buf, size_t cap)
{
    size_t n = std::min(cap, data_.size());
    if (max_chunk_ != 0) {
        n = std::min(n, max_chunk_);
    }
    // An empty view may hold a null pointer, which memcpy must not get.
    if (n != 0) {
        std::memcpy(buf, data_.data(), n);
    }
    data_.remove_prefix(n);
    return static_cast<ssize_t>(n);
}

}  // namespace trovex::source
