/*
 * Packs the hits of files into mapped blocks shared by reference count. A Packer fills one block
 * at a time and holds one count on it; each PackedHits made from it holds another. The last
 * Release returns the block to its store, which keeps it as a spare or unmaps it. Blocks point
 * back to their store, so the store must outlive every block in use.
 */
#include "search/walk/HitBlocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "search/walk/FileHits.h"
#include "search/walk/PackedHits.h"

namespace trovex::walk {

namespace {

void unmap_all(HitBlocks::Block* block)
{
    while (block != nullptr) {
        // The link lives in the block itself, so it is read before the block is unmapped.
        HitBlocks::Block* next = block->next_spare;
        munmap(block, block->size);
        block = next;
    }
}

}  // namespace

HitBlocks::~HitBlocks()
{
    if (spare_count_ <= kMaxSpare || !free_later_) {
        unmap_all(spare_);
        return;
    }
    // Captures the list's head and not `this`, since the release may run after the store is gone.
    free_later_([spare = spare_] { unmap_all(spare); });
}

void HitBlocks::KeepAll()
{
    std::lock_guard<std::mutex> guard(lock_);
    keep_all_ = true;
}

HitBlocks::Block* HitBlocks::Take(size_t bytes)
{
    const size_t need = sizeof(Block) + bytes;
    size_t size = kBlockSize;
    // A spare is at least kBlockSize long, even an oversized one that KeepAll lets in, so the
    // first one fits. Larger needs get a mapping of their own.
    if (need <= kBlockSize) {
        std::lock_guard<std::mutex> guard(lock_);
        if (spare_ != nullptr) {
            Block* block = spare_;
            spare_ = block->next_spare;
            --spare_count_;
            block->used = sizeof(Block);
            block->users.store(1, std::memory_order_relaxed);
            return block;
        }
    } else {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // Rounds up to whole pages: with 4096-byte pages, 8193 bytes would become 12288.
        size = (need + page - 1) / page * page;
    }
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    Block* block = new (mapped) Block;
    block->store = this;
    block->size = size;
    block->used = sizeof(Block);
    block->users.store(1, std::memory_order_relaxed);
    block->next_spare = nullptr;
    mapped_.fetch_add(size, std::memory_order_relaxed);
    return block;
}

void HitBlocks::Release(Block* block)
{
    if (block->users.fetch_sub(1, std::memory_order_acq_rel) == 1)
        block->store->GiveBack(block);
}

void HitBlocks::GiveBack(Block* block)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (keep_all_ || (block->size == kBlockSize && spare_count_ < kMaxSpare)) {
            block->next_spare = spare_;
            spare_ = block;
            ++spare_count_;
            return;
        }
    }
    // A block kept as a spare stays in this count, because it is still mapped.
    mapped_.fetch_sub(block->size, std::memory_order_relaxed);
    munmap(block, block->size);
}

HitBlocks::Packer::~Packer()
{
    if (block_ != nullptr)
        Release(block_);
}

PackedHits HitBlocks::Packer::Pack(const FileHits& hits)
{
    PackedHits packed;
    if (hits.hits.empty())
        return packed;
    size_t bytes = PackedHits::kStampBytes;
    for (const FileHits::Hit& hit : hits.hits)
        bytes += PackedHits::RecordBytes(hit.length);
    // The hits of one file are never split between blocks: when the rest is too short it stays
    // unused, and the packer gives up its own count before taking another block.
    if (block_ == nullptr || block_->size - block_->used < bytes) {
        if (block_ != nullptr)
            Release(block_);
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
        at += PackedHits::RecordBytes(hit.length);
    }
    block_->used += bytes;
    // The packer's own count keeps this above zero, so a relaxed add is enough. After two packs
    // into a new block it can stand at 3.
    block_->users.fetch_add(1, std::memory_order_relaxed);
    packed.block = block_;
    packed.begin = begin;
    packed.bytes = bytes;
    packed.count = hits.hits.size();
    return packed;
}

}  // namespace trovex::walk
