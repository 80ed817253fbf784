#pragma once
// One row of a search's results: a file row (the file's path) or a hit row (one occurrence).
// Entries are made only by the match list, which keeps them in large chunks; the row's text is
// stored once in the search's text arena and shared by the entry, its row item and the widget.

#include <cstdint>

#include "platform/BStringItem.h"

struct MatchEntry {
    // `label` is stored in the search's arena, which outlives the entry, or alone in `own`,
    // which the entry's row then keeps.
    MatchEntry(const RowText* label, uint32_t text_offset, int64_t line, bool file,
               TextArenaRef own = {})
        : item(label, std::move(own), 0, true), line_number(line), text_offset_(text_offset),
          is_file(file)
    {
    }

    // The text given to add_to_list (the path for a file row, the line for a hit row), as the row
    // keeps it: a hit's line may have been shortened to fit the search's text budget.
    const char* text() const { return item.Text() + text_offset_; }

    // The row that shows this entry. Whoever frees an entry has taken its row out of the result
    // list first.
    BStringItem item;
    // The line of the hit, from 1; 0 for a file row.
    int64_t line_number = 0;

  private:
    uint32_t text_offset_;  // where text() starts within the item's text

  public:
    bool is_file = false;
};
