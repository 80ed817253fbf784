#pragma once
// One row of a search's results: a file row (the file's path) or a hit row (one occurrence).
// Entries are made only by the match list, which keeps them in large chunks; the row's text is
// stored once in the search's text arena and shared by the entry, its row item and the widget.
//
// An entry is its row item and nothing more, since a million of them are kept: what else it
// knows is read back from the row's stored text, which the match list writes in one of four
// forms. A file row's text carries kFileRowTag and is the path, stored alone or with the
// search's other texts, or carries kGivenTextTag too and is the path as shown followed, after
// its NUL, by the path as given. A hit row's text is the line number as "%4d", three spaces and
// the line.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/interface/BStringItem.h"

// Tags of a row's stored text.
constexpr uint32_t kFileRowTag = 1;
constexpr uint32_t kGivenTextTag = 2;

struct MatchEntry {
    // `label` is stored in the search's arena, which outlives the entry, or alone in `own`,
    // which the entry's row then keeps.
    explicit MatchEntry(const RowText* label, TextArenaRef own = {})
        : item(label, std::move(own), 0, true)
    {
    }

    // The text given to add_to_list (the path for a file row, the line for a hit row), as the row
    // keeps it: a hit's line may have been shortened to fit the search's text budget.
    // A C string: it ends at a hit's first NUL, so a line goes whole only through text_view.
    const char* text() const;
    std::string_view text_view() const;
    // The line of the hit, from 1; 0 for a file row.
    int64_t line_number() const;
    // Where the line of a hit row's stored text starts (past its number and three spaces), in
    // bytes from the text's start; 0 for a file row. Its mark lies this much further on than in
    // the line.
    static size_t LineStart(const RowText& label);
    bool is_file() const
    {
        return item.StoredText() != nullptr && (item.StoredText()->tag & kFileRowTag) != 0;
    }

    // The row that shows this entry. Whoever frees an entry has taken its row out of the result
    // list first.
    BStringItem item;
};
