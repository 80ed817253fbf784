#pragma once
// What a replace needs of the rows a search left in the match list: for each file, the stamp the
// search took and, for each chosen hit row, its line, byte column, length and matched text.
//
// Threads: the thread that reads the match list's rows: the result window's, the bench's main
// thread, or the replace worker's while the result window keeps the rows it was handed from
// leaving the list (ReplaceWorker::WaitUntilRowsRead).

#include <cstdint>
#include <vector>

#include "search/edit/ReplaceBatch.h"

struct MatchEntry;

namespace trovex::match {
class FileSearcher;
}

// A file row and its chosen hit rows: row positions, the hits' ascending.
struct ChosenRows {
    int32_t file_row = -1;
    std::vector<int32_t> hit_rows;
};

// The hit of a hit row, when its stored text gives it: the row shows its line from the start
// (the mark's offset is then the column) and marks the whole match. False when it does not: the
// text is an excerpt of a long line or was shortened to fit the text budget (either begins with
// the cut mark, which a line of the file may begin with too), or the match is longer than a row
// marks. Such a hit is found by reading the file again (edit_from_rows does).
bool chosen_hit_from_row(const MatchEntry& entry, trovex::edit::ChosenHit* out);

// The edit of the file row at `file_row` with the hit rows `hit_rows` chosen (row positions of
// that file's hits, ascending): the path and the stamp the search recorded, and each hit from its
// row. When a row cannot give its hit, `searcher` (the search's matcher's, which finds the same
// hits in the same file) reads the file again and gives all of them by their place among the
// file's hits; a file changed since keeps the rows' hits and its stamp, and the batch counts it
// changed since. No hits when `file_row` is no file row.
trovex::edit::FileEdit edit_from_rows(int32_t file_row, const std::vector<int32_t>& hit_rows,
                                      trovex::match::FileSearcher& searcher);
