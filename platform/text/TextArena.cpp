/*
 * Places row texts in one of two ways: Store moves an offset through a chain of mapped blocks,
 * calling AddBlock when the newest has no room, while CreateFor puts an arena and its one text in
 * a single malloc. OwnerOf undoes either placement, told apart by the text's `alone` bit.
 * `references_` starts at zero and is moved by TextArenaRef, whose last drop calls Destroy and so
 * ends all texts of the arena together.
 */
#include "platform/text/TextArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

struct TextArena::Block {
    TextArena* owner;
    Block* previous;
    size_t size;  // bytes after this header
    size_t used;

    char* Bytes() { return reinterpret_cast<char*>(this + 1); }
};

TextArenaRef::TextArenaRef(TextArena* arena) : arena_(arena)
{
    if (arena_ != nullptr)
        arena_->references_.fetch_add(1, std::memory_order_relaxed);
}

TextArenaRef::~TextArenaRef()
{
    // fetch_sub gives the count before the drop, so 1 means the last reference. Acquire-release
    // lets the destroying thread see what the others did before they dropped theirs.
    if (arena_ != nullptr && arena_->references_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TextArena::Destroy(arena_);
}

TextArenaRef TextArena::Create()
{
    return TextArenaRef(new (std::nothrow) TextArena);
}

void TextArena::Destroy(TextArena* arena)
{
    // An arena from CreateFor lies in malloc memory, so its destructor is called by hand and the
    // memory goes to free, not delete.
    if (arena->alone_) {
        arena->~TextArena();
        std::free(arena);
    } else {
        delete arena;
    }
}

TextArena::~TextArena()
{
    while (last_ != nullptr) {
        Block* block = last_;
        // Read before the unmapping, as the link lies inside the block.
        last_ = block->previous;
        munmap(block, sizeof(Block) + block->size);
    }
}

TextArena* TextArena::OwnerOf(const RowText* text)
{
    if (text == nullptr)
        return nullptr;
    if (text->alone)
        return reinterpret_cast<TextArena*>(const_cast<char*>(reinterpret_cast<const char*>(text)) -
                                            sizeof(TextArena));
    // Clears the low 20 bits: a text at 0x7f0000345678 leads to the header at 0x7f0000300000.
    const auto block = reinterpret_cast<uintptr_t>(text) & ~static_cast<uintptr_t>(kBlockSize - 1);
    return reinterpret_cast<Block*>(block)->owner;
}

bool TextArena::AddBlock(size_t at_least)
{
    // Aligned to kBlockSize, so that a text finds its block's header by rounding its address
    // down: a block's texts all start within its first kBlockSize bytes.
    const size_t total = (sizeof(Block) + at_least + kBlockSize - 1) & ~(kBlockSize - 1);
    // mmap promises page alignment only, so an extra kBlockSize is mapped and the surplus trimmed.
    // For a 1 MiB block and a start 0x1000 past a boundary, 0xFF000 bytes go in front and 0x1000
    // behind.
    const size_t mapped = total + kBlockSize;
    void* memory =
        mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    auto* start = static_cast<char*>(memory);
    auto* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + kBlockSize - 1) &
                                            ~static_cast<uintptr_t>(kBlockSize - 1));
    if (aligned > start)
        munmap(start, static_cast<size_t>(aligned - start));
    const size_t after = mapped - static_cast<size_t>(aligned - start) - total;
    if (after > 0)
        munmap(aligned + total, after);
    last_ = new (aligned) Block{this, last_, total - sizeof(Block), 0};
    return true;
}

namespace {

// The bytes a text of `length` takes, header and NUL included; the next header stays aligned.
size_t StoredSize(size_t length)
{
    // Rounds up to an even size: 5 bytes take 8 + 5 + 1 = 14, while 6 make 15 and take 16.
    return (sizeof(RowText) + length + 1 + alignof(RowText) - 1) & ~(alignof(RowText) - 1);
}

}  // namespace

const RowText* TextArena::Store(std::string_view prefix, std::string_view text, size_t mark_offset,
                                size_t mark_length, std::string_view tail, uint32 tag)
{
    const size_t length = prefix.size() + text.size();
    if (length > kRowTextMaxLength || tail.size() > kRowTextMaxLength || alone_)
        return nullptr;
    // StoredSize counts one NUL and the added 1 is the tail's: 5 bytes with a 3-byte tail need 8 +
    // 5 + 1 + 3 + 1 = 18.
    const size_t need = StoredSize(length + (tail.empty() ? 0 : tail.size() + 1));
    // A text must start within its block's first kBlockSize bytes (see AddBlock).
    const bool fits = last_ != nullptr && last_->size - last_->used >= need &&
                      sizeof(Block) + last_->used < kBlockSize;
    if (!fits && !AddBlock(need))
        return nullptr;
    char* at = last_->Bytes() + last_->used;
    last_->used += need;
    stored_ += need;

    if (mark_offset > length || mark_offset > kRowTextMaxMarkOffset)
        mark_offset = mark_length = 0;
    // The check above keeps the subtraction from wrapping. Offset 8 and length 5 in a 10-byte text
    // mark 2 bytes.
    mark_length = std::min({mark_length, length - mark_offset, size_t{kRowTextMaxMarkLength}});
    auto* stored =
        new (at) RowText{static_cast<uint32>(length), 0, tag & kRowTextMaxTag,
                         static_cast<uint32>(mark_offset), static_cast<uint32>(mark_length)};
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

TextArenaRef TextArena::CreateFor(std::string_view text, const RowText** stored, uint32 tag)
{
    *stored = nullptr;
    if (text.size() > kRowTextMaxLength)
        return TextArenaRef();
    void* memory = std::malloc(sizeof(TextArena) + StoredSize(text.size()));
    if (memory == nullptr)
        return TextArenaRef();
    auto* arena = new (memory) TextArena;
    // Makes Store refuse further texts here and Destroy choose free.
    arena->alone_ = true;
    auto* at = static_cast<char*>(memory) + sizeof(TextArena);
    auto* header =
        new (at) RowText{static_cast<uint32>(text.size()), 1, tag & kRowTextMaxTag, 0, 0};
    if (!text.empty())
        std::memcpy(at + sizeof(RowText), text.data(), text.size());
    at[sizeof(RowText) + text.size()] = '\0';
    *stored = header;
    return TextArenaRef(arena);
}
