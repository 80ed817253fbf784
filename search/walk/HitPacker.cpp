/*
 * Packs a file's stamp and hits in one piece behind those of the files before it. The packer and
 * each non-empty result hold one use of the block, which goes back to its store when the last is
 * released.
 */
#include "search/walk/HitPacker.h"

#include <cstring>

#include "search/walk/FileHits.h"

namespace trovex::walk {

HitPacker::~HitPacker()
{
    if (block_ != nullptr)
        HitBlocks::Release(block_);
}

PackedHits HitPacker::Pack(const FileHits& hits)
{
    PackedHits packed;
    if (hits.hits.empty())
        return packed;
    size_t bytes = PackedHits::kStampBytes;
    for (const FileHits::Hit& hit : hits.hits)
        bytes += PackedHits::RecordBytes(hit.length);
    // One file's bytes are never split over two blocks. Dropping the packer's use leaves the old
    // block to the results still pointing into it.
    if (block_ == nullptr || block_->size - block_->used < bytes) {
        if (block_ != nullptr)
            HitBlocks::Release(block_);
        block_ = store_.Take(bytes);
        if (block_ == nullptr)
            return packed;
    }
    char* const begin = reinterpret_cast<char*>(block_) + block_->used;
    memcpy(begin, &hits.stamp, sizeof hits.stamp);
    char* at = begin + PackedHits::kStampBytes;
    for (const FileHits::Hit& hit : hits.hits) {
        const PackedHits::Record record{hit.line_number, static_cast<uint32_t>(hit.length),
                                        static_cast<uint32_t>(hit.mark_offset),
                                        static_cast<uint32_t>(hit.mark_length)};
        memcpy(at, &record, sizeof record);
        memcpy(at + sizeof record, hits.text.data() + hit.offset, hit.length);
        // With a 24-byte record aligned to 8, a 5-byte text takes 32 bytes.
        at += PackedHits::RecordBytes(hit.length);
    }
    block_->used += bytes;
    // Relaxed is enough: the packer's own use keeps the count above zero here.
    block_->users.fetch_add(1, std::memory_order_relaxed);
    packed.block = block_;
    packed.begin = begin;
    packed.bytes = bytes;
    packed.count = hits.hits.size();
    return packed;
}

}  // namespace trovex::walk
