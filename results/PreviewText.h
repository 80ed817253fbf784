#pragma once
// What the preview pane shows of a hit: the lines around it, read from the file as it is now, by
// the search's own line rules (lines end at '\n' and count from 1; a file that begins with a
// UTF-16 byte-order mark is read decoded, as the search reads it), bounded in bytes.
//
// Threads: pure functions on the caller's data; the preview's reader calls them on its own thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "search/source/ByteSource.h"

// Lines shown before and after the hit's line.
constexpr int kPreviewContext = 3;
// The bytes a shown line keeps at most: a longer one is cut as rows cut theirs (around the hit on
// the hit's line, at its end on the others), so the whole preview stays within 64 KiB.
constexpr size_t kPreviewLineBytes = 64 * 1024 / (2 * kPreviewContext + 1) / 4 * 4;

struct PreviewLine {
    int64_t number = 0;  // from 1
    std::string text;    // as shown: without its line end, cut with "..." when too long
    size_t mark_offset = 0;
    size_t mark_length = 0;  // 0: nothing marked on this line
};

struct PreviewText {
    std::vector<PreviewLine> lines;
    // Empty when the lines could be read; otherwise why not ("it is no longer there").
    std::string problem;
};

// The hit the preview is for: its line, and what the row marks of it (its bytes, and their column
// in the line, or -1 when the row shows an excerpt whose column is not the file's).
struct PreviewHit {
    int64_t line = 1;
    std::string marked;
    int64_t column = -1;
};

// Reads the lines around `hit` from `source` (the file's bytes), keeping at most
// kPreviewLineBytes of each. Stops at the last line wanted, at the end of the file, on a read
// error, or as soon as `stopped` (asked between reads) says so. The hit's line is marked where the
// row marked it when the same bytes are still there, else at their first occurrence in the shown
// line, else not at all (the file has changed).
PreviewText read_preview_text(trovex::source::ByteSource& source, const PreviewHit& hit,
                              const std::function<bool()>& stopped);
