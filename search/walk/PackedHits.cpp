/*
 * Passes on or gives up a block's use; a move leaves the user count of the block it takes over
 * unchanged.
 */
#include "search/walk/PackedHits.h"

#include "search/walk/HitBlocks.h"

namespace trovex::walk {

PackedHits& PackedHits::operator=(PackedHits&& other) noexcept
{
    if (this != &other) {
        Reset();
        block = other.block;
        begin = other.begin;
        bytes = other.bytes;
        count = other.count;
        // Otherwise the source's destructor would release the same use again.
        other.block = nullptr;
        other.begin = nullptr;
        other.bytes = 0;
        other.count = 0;
    }
    return *this;
}

void PackedHits::Reset()
{
    if (block != nullptr)
        HitBlocks::Release(block);
    block = nullptr;
    begin = nullptr;
    bytes = 0;
    count = 0;
}

}  // namespace trovex::walk
