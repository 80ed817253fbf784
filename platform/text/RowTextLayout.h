#pragma once
// How a list row's text is laid out in the columns of a fixed-pitch font, as data: what a row
// shows at a given width, and in which style. Pure functions, used by the painter, by its tests
// and by tools that print rows.
//
// - A tab advances to the next multiple of 8 columns. A marked row counts its columns from the
//   end of its first field (a line number and the blanks after it), so a line's indentation
//   reads as in an editor whatever the width of its number.
// - Bytes that are not valid UTF-8 show as "\xFF"-style escapes, control characters too, byte
//   by byte ("\x1B", and "\xC2\x85" for U+0085); a newline shows as "↵". Characters that would
//   reorder what the row shows or show nothing (bidi controls, zero-width spaces and joiners, the
//   byte-order mark) show as "\u{202E}"-style escapes.
// - A character takes one column, an East Asian wide or fullwidth one two, a combining mark none
//   (it is drawn on the character before it; one with none to join takes a column).
// - A marked row is a line: one carriage return at its end, a Windows line end, is not shown.
// - A marked row (a hit: `mark_length` bytes at `mark_offset`) that is too wide keeps its first
//   field; when the mark would lie past the right edge, the text between the field and a little
//   before the mark is cut and "…" stands in its place, so that the mark shows with some text
//   around it. Text cut at the right ends in "…" too.
// - A row without a mark that is too wide is cut in the middle ("…"), so that its end (a file's
//   name) shows; its first `quiet_prefix` bytes (a start folder) are drawn quieter.
// - A replacement preview lays out the line as it will be written with the old occurrence still
//   in it: the mark (kStruck), then the new text (kInserted), then the rest of the line.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct RowRun {
    enum class Style {
        kText,
        kQuiet,     // the quieter prefix
        kMark,      // the marked occurrence
        kSymbol,    // a cut mark, an escape or the newline symbol: not the text's own characters
        kStruck,    // the marked occurrence, struck out: it is to be replaced
        kInserted,  // what replaces it, shown right after it
    };
    Style style;
    std::string text;  // UTF-8; its columns: row_run_columns
    bool operator==(const RowRun&) const = default;
};

struct RowLayoutInput {
    std::string_view text;
    size_t mark_offset = 0;
    size_t mark_length = 0;   // 0: the row has no mark
    size_t quiet_prefix = 0;  // bytes drawn quieter, for rows without a mark
    int width = 0;            // columns the row may take; 0 or less: no limit
    // A marked row that previews a replacement: the mark is struck out and `replacement` follows
    // it, laid out as the line's own text would be (the pair is kept in view as the mark is).
    bool replaced = false;
    std::string_view replacement;
};

// The runs a row shows, in order; together they take at most `width` columns.
std::vector<RowRun> lay_out_row_text(const RowLayoutInput& input);

// How a run's text is drawn so that every character stays in its columns, whatever widths the
// font gives its glyphs: in pieces of one-column characters, each wide character a piece of its
// own, combining marks with the character before them.
struct RowPiece {
    std::string_view text;  // a part of the run's text
    int column;             // where it starts, in columns from the run's start
    int columns;
    bool wide;  // one wide character (with its marks)
    bool operator==(const RowPiece&) const = default;
};
std::vector<RowPiece> row_run_pieces(std::string_view run_text);
// The columns a run's text takes.
int row_run_columns(std::string_view run_text);

// `line` without the carriage return of a Windows line end (one '\r' at its end), as rows show
// it and Copy gives it.
std::string_view without_windows_line_end(std::string_view line);

// The runs' texts joined, for printing and tooltips.
std::string joined_runs(const std::vector<RowRun>& runs);

// A whole row text in the same visible form (tabs expanded, escapes, newline symbol), cut with
// "…" after `max_columns` columns (0: never). With `marked`, tab stops count from the end of the
// first field, as in a marked row.
std::string visible_row_text(std::string_view text, int max_columns, bool marked = false);

// The cut mark and the newline symbol.
constexpr std::string_view kRowCutMark = "\u2026";
constexpr std::string_view kRowNewlineSymbol = "\u21b5";
