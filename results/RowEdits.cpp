/*
 * Turns rows of the match list into the edits a batch applies. edit_from_rows takes path and stamp
 * from the file row and asks chosen_hit_from_row for each hit; if one row cannot supply its hit, a
 * file with a taken stamp is searched again.
 */
#include "results/RowEdits.h"

#include <string_view>

#include "results/MatchList.h"
#include "search/edit/FileRescan.h"
#include "search/match/LineExcerpt.h"

using trovex::edit::ChosenHit;
using trovex::edit::FileEdit;

bool chosen_hit_from_row(const MatchEntry& entry, ChosenHit* out)
{
    const RowText* label = entry.item.StoredText();
    // A mark at the maximum length may stand for a longer match, so the row is not relied on.
    if (label == nullptr || entry.is_file() || label->mark_length == 0 ||
        label->mark_length == kRowTextMaxMarkLength)
        return false;
    const std::string_view row = label->View();
    const size_t line_start = static_cast<size_t>(entry.text() - label->Text());
    const size_t mark_offset = label->mark_offset;
    const size_t mark_length = label->mark_length;
    if (mark_offset < line_start || mark_offset + mark_length > row.size())
        return false;
    const std::string_view line = row.substr(line_start);
    if (line.starts_with(trovex::match::line_excerpt::kCutMark))
        return false;
    // With line_start 6 and mark_offset 9, the column is 3.
    const size_t column = mark_offset - line_start;
    out->line_number = entry.line_number();
    out->column = column;
    out->length = mark_length;
    out->text = std::string(line.substr(column, mark_length));
    return true;
}

FileEdit edit_from_rows(int32_t file_row, const std::vector<int32_t>& hit_rows,
                        trovex::match::FileSearcher& searcher)
{
    FileEdit edit;
    const MatchEntry* file = match_list[file_row];
    if (file == nullptr || !file->is_file())
        return edit;
    edit.path = file->text();
    edit.stamp = match_list_file_stamp(file_row);
    std::vector<size_t> indexes;  // among the file's hits, for a rescan
    bool all_whole = true;
    for (const int32_t row : hit_rows) {
        const MatchEntry* entry = match_list[row];
        if (row <= file_row || entry == nullptr || entry->is_file())
            continue;
        // The row right after the file row has index 0: file row 5 and hit row 8 give index 2.
        indexes.push_back(static_cast<size_t>(row - file_row - 1));
        ChosenHit hit;
        // The call stands before &&, so later rows are still read after one has failed.
        all_whole = chosen_hit_from_row(*entry, &hit) && all_whole;
        // A hit that failed is added too, unfilled, to keep hits and indexes in step for the
        // rescan.
        edit.hits.push_back(std::move(hit));
    }
    if (!all_whole && edit.stamp.taken())
        trovex::edit::RescanHitsAt(searcher, edit.path, edit.stamp, indexes, &edit.hits);
    return edit;
}
