#pragma once
// How a list row's text is laid out in the columns of a fixed-pitch font, as data: what a row
// shows at a given width, and in which style. Pure functions, used by the painter, by its tests
// and by tools that print rows.
//
// - A tab advances to the next multiple of 8 columns. A marked row counts its columns from the
//   end of its first field (a line number and the blanks after it), so a line's indentation
//   reads as in an editor whatever the width of its number.
// - Bytes that are not valid UTF-8 show as "\xFF"-style escapes, other control characters too
//   ("\x1B"); a newline shows as "↵". Every character takes one column.
// - A marked row (a hit: `mark_length` bytes at `mark_offset`) that is too wide keeps its first
//   field; when the mark would lie past the right edge, the text between the field and a little
//   before the mark is cut and "…" stands in its place, so that the mark shows with some text
//   around it. Text cut at the right ends in "…" too.
// - A row without a mark that is too wide is cut in the middle ("…"), so that its end (a file's
//   name) shows; its first `quiet_prefix` bytes (a start folder) are drawn quieter.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct RowRun {
    enum class Style {
        kText,
        kQuiet,   // the quieter prefix
        kMark,    // the marked occurrence
        kSymbol,  // a cut mark, an escape or the newline symbol: not the text's own characters
    };
    Style style;
    std::string text;  // UTF-8, one column per character
    bool operator==(const RowRun&) const = default;
};

struct RowLayoutInput {
    std::string_view text;
    size_t mark_offset = 0;
    size_t mark_length = 0;   // 0: the row has no mark
    size_t quiet_prefix = 0;  // bytes drawn quieter, for rows without a mark
    int width = 0;            // columns the row may take; 0 or less: no limit
};

// The runs a row shows, in order; together they take at most `width` columns.
std::vector<RowRun> lay_out_row_text(const RowLayoutInput& input);

// The runs' texts joined, for printing and tooltips.
std::string joined_runs(const std::vector<RowRun>& runs);

// A whole row text in the same visible form (tabs expanded, escapes, newline symbol), cut with
// "…" after `max_columns` columns (0: never). With `marked`, tab stops count from the end of the
// first field, as in a marked row.
std::string visible_row_text(std::string_view text, int max_columns, bool marked = false);

// The cut mark and the newline symbol.
constexpr std::string_view kRowCutMark = "\u2026";
constexpr std::string_view kRowNewlineSymbol = "\u21b5";
