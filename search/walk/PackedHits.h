#pragma once
// Threads: written by the thread that packed it; read by the search thread once the file's item
// is done (WalkFolder.h says how that is ordered).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "search/source/FileStamp.h"
#include "search/walk/HitBlocks.h"

namespace trovex::walk {

// The hits of a finished file, packed one after another in a block of the search's HitBlocks,
// of which it holds one use while it has hits, behind the file's stamp (one per file, in the
// block rather than here, so that a walk item, which holds one of these, stays as small).
// Move-only.
struct PackedHits {
    struct Record {
        int64_t line_number;
        uint32_t length;       // of the text that follows the record
        uint32_t mark_offset;  // of the occurrence in that text
        uint32_t mark_length;  // of the occurrence
    };
    HitBlocks::Block* block = nullptr;
    const char* begin = nullptr;
    size_t bytes = 0;  // the stamp, the records and their texts
    size_t count = 0;  // hits

    PackedHits() = default;
    PackedHits(PackedHits&& other) noexcept { *this = std::move(other); }
    PackedHits& operator=(PackedHits&& other) noexcept;
    ~PackedHits() { Reset(); }

    bool empty() const { return count == 0; }
    // Gives the block its use back and leaves no hit.
    void Reset();
    // What one hit with `length` bytes of text takes, kept a multiple of the record's alignment.
    static size_t RecordBytes(size_t length)
    {
        return sizeof(Record) + ((length + alignof(Record) - 1) & ~(alignof(Record) - 1));
    }
    // What the stamp takes at the start of the packed bytes (a multiple of the record's alignment).
    static constexpr size_t kStampBytes =
        (sizeof(source::FileStamp) + alignof(Record) - 1) & ~(alignof(Record) - 1);
    // The version of the file the hits were found in; not taken when there are none.
    source::FileStamp stamp() const
    {
        source::FileStamp stamp;
        if (count > 0)
            memcpy(&stamp, begin, sizeof stamp);
        return stamp;
    }
    // Calls `visit(line_number, text, mark_offset, mark_length)` for each hit in order while it
    // returns true.
    template <class Visit>
    void ForEach(Visit visit) const
    {
        const char* at = begin + kStampBytes;
        for (size_t i = 0; i < count; ++i) {
            Record record;
            memcpy(&record, at, sizeof record);
            if (!visit(record.line_number, std::string_view(at + sizeof record, record.length),
                       static_cast<size_t>(record.mark_offset),
                       static_cast<size_t>(record.mark_length)))
                return;
            at += RecordBytes(record.length);
        }
    }
};

}  // namespace trovex::walk
