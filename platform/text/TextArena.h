#pragma once
// Row texts stored once, packed one after another in large blocks, so that a list of a million
// rows costs a million texts and not a million allocations. The list item, its owner's records
// and the widget that paints the row all point at the one stored copy.
//
// Threads: one thread at a time stores texts (the arena's writer, e.g. the search thread); a
// stored text never changes, and any thread may read it once it has been handed over through a
// lock or a queue. The arena lives as long as its last reference (TextArenaRef); the blocks are
// taken straight from the system and given back to it when the arena goes.
//
// A stored text knows its arena (OwnerOf), so that whoever holds only the text can keep the
// arena alive: blocks are aligned to their size and start with their owner, and a text stored
// alone sits right behind its arena.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/support/SupportDefs.h"

// One stored text, with the place of the occurrence a row highlights. The bytes and a NUL
// follow the header.
// Aligned to 2 bytes only, so that a million short texts waste little between them (the fields
// are read as the compiler sees fit for that alignment).
struct __attribute__((packed, aligned(2))) RowText {
    uint32 length : 29;       // bytes of the text, without the NUL
    uint32 alone : 1;         // stored alone, right behind its own arena
    uint32 tag : 2;           // the storer's own marks, kept with the text and never read here
    uint32 mark_offset : 24;  // byte offset of the marked occurrence within the text
    uint32 mark_length : 8;   // its length in bytes; 0 when nothing is marked

    const char* Text() const { return reinterpret_cast<const char*>(this + 1); }
    std::string_view View() const { return std::string_view(Text(), length); }
};
static_assert(sizeof(RowText) == 8);

// The longest text a RowText holds.
constexpr size_t kRowTextMaxLength = (1u << 29) - 1;
// The largest tag a RowText keeps.
constexpr uint32 kRowTextMaxTag = 3;
// The longest mark a RowText holds, and the furthest offset it may start at.
constexpr uint32 kRowTextMaxMarkLength = 255;
constexpr uint32 kRowTextMaxMarkOffset = (1u << 24) - 1;

class TextArena;

// A counted reference to an arena; the arena is deleted with its last reference. Copying costs
// one atomic increment.
class TextArenaRef {
  public:
    TextArenaRef() = default;
    explicit TextArenaRef(TextArena* arena);  // adds a reference
    TextArenaRef(const TextArenaRef& other) : TextArenaRef(other.arena_) {}
    TextArenaRef(TextArenaRef&& other) noexcept : arena_(std::exchange(other.arena_, nullptr)) {}
    TextArenaRef& operator=(TextArenaRef other) noexcept
    {
        std::swap(arena_, other.arena_);
        return *this;
    }
    ~TextArenaRef();

    TextArena* get() const { return arena_; }
    // Hands the reference over to the caller, who gives it back with Adopt.
    TextArena* release() { return std::exchange(arena_, nullptr); }
    static TextArenaRef Adopt(TextArena* arena)
    {
        TextArenaRef ref;
        ref.arena_ = arena;
        return ref;
    }
    TextArena* operator->() const { return arena_; }
    explicit operator bool() const { return arena_ != nullptr; }

  private:
    TextArena* arena_ = nullptr;
};

class TextArena {
  public:
    // Blocks of this size hold the texts; a text longer than a block gets one of its own.
    static constexpr size_t kBlockSize = 1 << 20;

    // A new, empty arena.
    static TextArenaRef Create();
    // An arena that holds just `text`, stored in the same allocation; `*stored` gets the text
    // (null, and a null reference, when memory runs out or the text is longer than
    // kRowTextMaxLength). For a row with a text of its own. `tag` (at most kRowTextMaxTag) is kept
    // as the text's tag.
    static TextArenaRef CreateFor(std::string_view text, const RowText** stored, uint32 tag = 0);
    // The arena that holds `text`.
    static TextArena* OwnerOf(const RowText* text);

    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // Writer. Stores `prefix` followed by `text` as one text, marking `mark_length` bytes at
    // `mark_offset` (clamped to what a RowText holds and to the text). A `tail` is kept after the
    // text's NUL, with a NUL of its own, for whoever needs a second text beside the row's. `tag`
    // (at most kRowTextMaxTag) is kept as the text's tag. Null when memory runs out or the text is
    // longer than kRowTextMaxLength.
    const RowText* Store(std::string_view prefix, std::string_view text, size_t mark_offset = 0,
                         size_t mark_length = 0, std::string_view tail = {}, uint32 tag = 0);
    // True for an arena made by CreateFor.
    bool HoldsOneText() const { return alone_; }
    // Writer. Bytes the stored texts take, headers included.
    size_t BytesStored() const { return stored_; }

  private:
    friend class TextArenaRef;
    struct Block;

    TextArena() = default;
    ~TextArena();
    static void Destroy(TextArena* arena);
    bool AddBlock(size_t at_least);

    std::atomic<int32> references_{0};
    bool alone_ = false;     // made by CreateFor: one text right behind, no blocks
    Block* last_ = nullptr;  // writer; the blocks form a chain back to the first
    size_t stored_ = 0;      // writer
};
