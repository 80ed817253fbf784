#pragma once
// The texts of the result window's status line, made from a search's progress. Pure functions.

#include <cstdint>
#include <string>

#include "search/run/SearchProgress.h"

// `value` with a comma between each group of three digits: 1234567 gives "1,234,567".
std::string group_thousands(int64_t value);

// The status line for `progress`. A running search shows its counts and the folder being
// searched; a finished one how it ended; before any search the line is empty.
std::string status_text(const trovex::run::SearchProgress& progress);

// The status line with where it may be cut: the first `whole` bytes (the counts, and what a
// folder's path follows) always show whole; only a folder's path after them may be shortened.
struct StatusLine {
    std::string text;
    size_t whole = 0;
};
StatusLine status_line(const trovex::run::SearchProgress& progress);
