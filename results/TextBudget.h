#pragma once
// Sharing out a search's text budget among its rows. Every row still to come is sure of a
// small floor; of what is left above those floors, a row may take a fraction. While the budget
// is plentiful nothing is shortened; once many long rows have used it up, later rows get little
// more than the floor, and the total never passes the budget.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The bytes every row is sure of, stored header included, and the share of the rest one row may
// take (1/kTextShareDivisor).
constexpr size_t kRowTextFloor = 48;
constexpr size_t kTextShareDivisor = 64;

// The most bytes the next row's text may take, stored header included, when `used` of `budget`
// is taken and `rows_left` rows (this one included) may still come.
size_t text_allowance(size_t budget, size_t used, int64_t rows_left);

// `text` cut down to at most `limit` bytes (when it is longer) around the `mark_length` bytes at
// `mark_offset`, which are always kept, with the cut mark "..." in place of each end left out.
// No UTF-8 sequence is split. `*mark_at` gets where the mark lies in the result.
std::string shorten_around(std::string_view text, size_t mark_offset, size_t mark_length,
                           size_t limit, size_t* mark_at);
