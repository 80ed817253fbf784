/*
 * Packs row texts one after another into a chain of large blocks, so storing one usually costs a
 * copy and a moved fill mark, not an allocation. Store writes into the newest block and calls
 * AddBlock when the text does not fit, while Unstore can only move that block's mark back. The
 * blocks are released together when the last TextArenaRef goes, so stored texts must not be used
 * after that.
 */
#include "platform/TextArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Blocks at least this large come straight from the system, so that freeing them gives the
// memory back at once instead of leaving it in the allocator's heap.
constexpr size_t kMappedBlockSize = 256 * 1024;

}  // namespace

struct TextArena::Block {
    Block* previous;
    size_t size;  // bytes after this header
    size_t used;
    bool mapped;

    char* Bytes() { return reinterpret_cast<char*>(this + 1); }
};

TextArenaRef::TextArenaRef(TextArena* arena) : arena_(arena)
{
    if (arena_ != nullptr)
        arena_->references_.fetch_add(1, std::memory_order_relaxed);
}

TextArenaRef::~TextArenaRef()
{
    // Acquire-release ordering makes the other holders' earlier work on the arena visible to the
    // thread that deletes it.
    if (arena_ != nullptr && arena_->references_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete arena_;
}

TextArenaRef TextArena::Create(size_t block_size)
{
    auto* arena = new (std::nothrow) TextArena(block_size);
    return TextArenaRef(arena);
}

TextArena::~TextArena()
{
    while (last_ != nullptr) {
        Block* block = last_;
        // The link lives inside the block, so it is read before that memory is released.
        last_ = block->previous;
        if (block->mapped)
            munmap(block, sizeof(Block) + block->size);
        else
            std::free(block);
    }
}

bool TextArena::AddBlock(size_t at_least)
{
    const size_t size = std::max(block_size_, at_least);
    const size_t total = sizeof(Block) + size;
    void* memory = nullptr;
    // The header counts toward the threshold. The choice is kept in the block because the
    // destructor must match munmap or free to it.
    const bool mapped = total >= kMappedBlockSize;
    if (mapped) {
        memory = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return false;
    } else {
        memory = std::malloc(total);
        if (memory == nullptr)
            return false;
    }
    last_ = new (memory) Block{last_, size, 0, mapped};
    return true;
}

namespace {

// The bytes a text of `length` takes, header and NUL included; headers stay aligned for their
// 32-bit fields.
size_t StoredSize(size_t length)
{
    // Rounds up to a multiple of the alignment: with an 8-byte header and alignment 4, length 5
    // gives 14, stored as 16.
    return (sizeof(RowText) + length + 1 + alignof(RowText) - 1) & ~(alignof(RowText) - 1);
}

}  // namespace

const RowText* TextArena::Store(std::string_view prefix, std::string_view text, size_t mark_offset,
                                size_t mark_length, std::string_view tail)
{
    const size_t length = prefix.size() + text.size();
    if (length > UINT32_MAX)
        return nullptr;
    const size_t need = StoredSize(length + (tail.empty() ? 0 : tail.size() + 1));
    // The unused end of the old block is abandoned once a new one is added. If AddBlock fails, the
    // arena is unchanged.
    if ((last_ == nullptr || last_->size - last_->used < need) && !AddBlock(need))
        return nullptr;
    char* at = last_->Bytes() + last_->used;
    last_->used += need;
    stored_ += need;

    if (mark_offset > length || mark_offset > kRowTextMaxMarkOffset)
        mark_offset = mark_length = 0;
    // The offset is at most the length by now, so the subtraction cannot wrap. For length 10,
    // offset 7 and mark length 5, at most 3 remain.
    mark_length = std::min({mark_length, length - mark_offset, size_t{kRowTextMaxMarkLength}});
    auto* stored = new (at) RowText{static_cast<uint32>(length), static_cast<uint32>(mark_offset),
                                    static_cast<uint32>(mark_length)};
    char* bytes = at + sizeof(RowText);
    if (!prefix.empty())
        std::memcpy(bytes, prefix.data(), prefix.size());
    if (!text.empty())
        std::memcpy(bytes + prefix.size(), text.data(), text.size());
    bytes[length] = '\0';
    if (!tail.empty()) {
        std::memcpy(bytes + length + 1, tail.data(), tail.size());
        bytes[length + 1 + tail.size()] = '\0';
    }
    return stored;
}

void TextArena::Unstore(const RowText* text)
{
    if (last_ == nullptr || text == nullptr)
        return;
    const char* at = reinterpret_cast<const char*>(text);
    const size_t offset = static_cast<size_t>(at - last_->Bytes());
    if (at < last_->Bytes() || offset >= last_->used)
        return;
    const size_t need = StoredSize(text->length);
    // Space returns only if this text ends exactly at the fill mark; otherwise later data would be
    // overwritten, so the call does nothing.
    if (offset + need != last_->used)
        return;
    last_->used = offset;
    stored_ -= need;
}
