#pragma once
// One row of a search's results: a file row (the file's path) or a hit row (one occurrence).

#include <memory>

#include "platform/BStringItem.h"

struct MatchEntry {
    // A copy of the text given to add_to_list: the path for a file row, the line for a hit row.
    std::unique_ptr<char[]> text;
    // The row that shows this entry. The entry owns it; whoever frees an entry has taken its row
    // out of the result list first.
    std::unique_ptr<BStringItem> item;
    // The line of the hit, from 1; 0 for a file row.
    int64_t line_number = 0;
    bool is_file = false;
};
