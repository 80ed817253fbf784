#include "platform/text/RowTextLayout.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kTabWidth = 8;

// One column of a laid-out row: one character, at most four bytes of UTF-8.
struct Cell {
    Cell(std::string_view text, RowRun::Style cell_style)
        : size(static_cast<uint8_t>(text.size())), style(cell_style)
    {
        text.copy(glyph, sizeof glyph);
    }
    std::string_view Glyph() const { return std::string_view(glyph, size); }
    char glyph[4];
    uint8_t size;
    RowRun::Style style;
};

// Length of the valid UTF-8 sequence at `at`, or 0 when the byte there starts none.
size_t utf8_sequence(std::string_view text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not valid.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

void push_escape(std::vector<Cell>* cells, unsigned char byte, RowRun::Style)
{
    static const char digits[] = "0123456789ABCDEF";
    const char escape[4] = {'\\', 'x', digits[byte >> 4], digits[byte & 0x0F]};
    for (char c : escape)
        cells->emplace_back(std::string_view(&c, 1), RowRun::Style::kSymbol);
}

// Lays out text[from, to) as cells, the first at column `column` (tab stops count from
// `tab_origin`). Each cell's style comes from `style_of(byte offset)`. Stops early once `limit`
// cells are made (0: no limit). Returns the byte where it stopped.
template <class StyleOf>
size_t lay_out(std::string_view text, size_t from, size_t to, int tab_origin,
               std::vector<Cell>* cells, StyleOf style_of, size_t limit = 0)
{
    size_t at = from;
    while (at < to && (limit == 0 || cells->size() < limit)) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        const RowRun::Style style = style_of(at);
        if (byte == '\t') {
            const int column = static_cast<int>(cells->size()) - tab_origin;
            const int spaces = kTabWidth - ((column % kTabWidth) + kTabWidth) % kTabWidth;
            for (int i = 0; i < spaces; ++i)
                cells->emplace_back(" ", style);
            ++at;
        } else if (byte == '\n') {
            cells->emplace_back(kRowNewlineSymbol, RowRun::Style::kSymbol);
            ++at;
        } else if (byte < 0x20 || byte == 0x7F) {
            push_escape(cells, byte, style);
            ++at;
        } else {
            const size_t length = utf8_sequence(text, at);
            if (length == 0) {
                push_escape(cells, byte, style);
                ++at;
            } else {
                cells->emplace_back(text.substr(at, length), style);
                at += length;
            }
        }
    }
    return at;
}

// The columns text[from, to) takes when it starts at column `column` (tab stops at multiples of 8).
int count_columns(std::string_view text, size_t from, size_t to, int column)
{
    for (size_t at = from; at < to;) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte == '\t') {
            column += kTabWidth - column % kTabWidth;
            ++at;
        } else if (byte == '\n') {
            column += 1;
            ++at;
        } else if (byte < 0x20 || byte == 0x7F) {
            column += 4;
            ++at;
        } else {
            const size_t length = utf8_sequence(text, at);
            column += length == 0 ? 4 : 1;
            at += length == 0 ? 1 : length;
        }
    }
    return column;
}

// Where a marked row's first field ends: leading blanks, a word, and up to three blanks.
size_t first_field_end(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    const size_t word = at;
    while (at < text.size() && text[at] != ' ' && text[at] != '\t')
        ++at;
    if (at == word)
        return 0;
    for (int blanks = 0; blanks < 3 && at < text.size() && text[at] == ' '; ++blanks)
        ++at;
    return at;
}

void append_cells(std::vector<RowRun>* runs, std::vector<Cell>::const_iterator first,
                  std::vector<Cell>::const_iterator last)
{
    for (auto it = first; it != last; ++it) {
        if (!runs->empty() && runs->back().style == it->style)
            runs->back().text += it->Glyph();
        else
            runs->push_back({it->style, std::string(it->Glyph())});
    }
}

void append_cut(std::vector<RowRun>* runs)
{
    runs->push_back({RowRun::Style::kSymbol, std::string(kRowCutMark)});
}

std::vector<RowRun> lay_out_marked(const RowLayoutInput& in)
{
    const std::string_view text = in.text;
    const size_t mark_begin = std::min(in.mark_offset, text.size());
    const size_t mark_end = std::min(mark_begin + in.mark_length, text.size());
    size_t field = first_field_end(text);
    if (field > mark_begin)
        field = 0;
    auto style_of = [&](size_t at) {
        return at >= mark_begin && at < mark_end ? RowRun::Style::kMark : RowRun::Style::kText;
    };

    std::vector<Cell> head;
    lay_out(text, 0, field, 0, &head, style_of);
    const int field_columns = static_cast<int>(head.size());
    // The rest, with tab stops from the field's end; up to the mark's end and a width beyond it
    // is all that can ever show.
    std::vector<Cell> rest;
    // A mark far out is shown after a cut with less than a width of text before it; bytes before
    // that are only counted (for the tab stops), not laid out. A character takes at most four
    // bytes, so four bytes per column of width leave enough.
    size_t from = field;
    int skipped_columns = 0;
    if (in.width > 0 && mark_begin - field > 4 * static_cast<size_t>(in.width) + 16) {
        from = mark_begin - 4 * static_cast<size_t>(in.width);
        while (from > field && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80)
            --from;  // not in the middle of a UTF-8 sequence
        skipped_columns = count_columns(text, field, from, 0);
    }
    const bool skipped = from > field;
    lay_out(text, from, mark_begin, -skipped_columns, &rest, style_of);
    const size_t mark_first = rest.size();
    lay_out(text, mark_begin, mark_end, -skipped_columns, &rest, style_of);
    const size_t mark_last = rest.size();
    const size_t beyond = in.width > 0 ? static_cast<size_t>(in.width) + 1 : 0;
    const bool more = lay_out(text, mark_end, text.size(), -skipped_columns, &rest, style_of,
                              beyond == 0 ? 0 : mark_last + beyond) < text.size();

    std::vector<RowRun> runs;
    const int width = in.width;
    const size_t total = head.size() + rest.size();
    if (width <= 0 || (total <= static_cast<size_t>(width) && !more && !skipped)) {
        append_cells(&runs, head.begin(), head.end());
        append_cells(&runs, rest.begin(), rest.end());
        return runs;
    }
    if (field_columns + 2 > width) {  // no room even for the field: show what fits of the start
        std::vector<Cell> all(head);
        all.insert(all.end(), rest.begin(), rest.end());
        append_cells(&runs, all.begin(), all.begin() + std::max(0, width - 1));
        append_cut(&runs);
        return runs;
    }
    append_cells(&runs, head.begin(), head.end());
    const size_t room = static_cast<size_t>(width - field_columns);  // columns after the field
    size_t start = 0;
    if (mark_last + 1 > room || skipped) {
        // Cut before the mark, keeping a third of the spare room as text before it.
        const size_t shown_room = room - 1;  // one column for the cut mark
        const size_t mark_columns = mark_last - mark_first;
        const size_t before = mark_columns < shown_room ? (shown_room - mark_columns) / 3 : 0;
        start = mark_first - std::min(before, mark_first);
        append_cut(&runs);
        const size_t end = std::min(rest.size(), start + shown_room);
        const bool cut_right = end < rest.size() || more;
        append_cells(&runs, rest.begin() + start, rest.begin() + (cut_right ? end - 1 : end));
        if (cut_right)
            append_cut(&runs);
        return runs;
    }
    const bool cut_right = rest.size() > room || more;
    append_cells(&runs, rest.begin(), rest.begin() + (cut_right ? room - 1 : rest.size()));
    if (cut_right)
        append_cut(&runs);
    return runs;
}

std::vector<RowRun> lay_out_plain(const RowLayoutInput& in)
{
    const size_t quiet = std::min(in.quiet_prefix, in.text.size());
    std::vector<Cell> cells;
    lay_out(in.text, 0, in.text.size(), 0, &cells,
            [&](size_t at) { return at < quiet ? RowRun::Style::kQuiet : RowRun::Style::kText; });
    std::vector<RowRun> runs;
    if (in.width <= 0 || cells.size() <= static_cast<size_t>(in.width)) {
        append_cells(&runs, cells.begin(), cells.end());
        return runs;
    }
    // Cut in the middle. The end gets the larger half, and more where that lets the last name
    // (a file's, after the last '/') show whole, so that rows under one deep folder differ.
    const size_t keep = static_cast<size_t>(std::max(0, in.width - 1));
    const size_t slash = in.text.rfind('/');
    std::vector<Cell> name;
    if (slash != std::string_view::npos)
        lay_out(in.text, slash, in.text.size(), 0, &name,
                [](size_t) { return RowRun::Style::kText; });
    const size_t least_head = std::min<size_t>(keep / 2, 8);
    const size_t tail = std::max(keep - keep / 2, std::min(name.size(), keep - least_head));
    const size_t head = keep - tail;
    append_cells(&runs, cells.begin(), cells.begin() + head);
    append_cut(&runs);
    append_cells(&runs, cells.end() - tail, cells.end());
    return runs;
}

}  // namespace

std::vector<RowRun> lay_out_row_text(const RowLayoutInput& input)
{
    if (input.mark_length > 0 && input.mark_offset < input.text.size())
        return lay_out_marked(input);
    return lay_out_plain(input);
}

std::string joined_runs(const std::vector<RowRun>& runs)
{
    std::string out;
    for (const RowRun& run : runs)
        out += run.text;
    return out;
}

std::string visible_row_text(std::string_view text, int max_columns, bool marked)
{
    std::vector<Cell> cells;
    const size_t limit = max_columns > 0 ? static_cast<size_t>(max_columns) + 1 : 0;
    auto plain = [](size_t) { return RowRun::Style::kText; };
    const size_t field = marked ? first_field_end(text) : 0;
    lay_out(text, 0, field, 0, &cells, plain, limit);
    const bool more = lay_out(text, field, text.size(), static_cast<int>(cells.size()), &cells,
                              plain, limit) < text.size();
    std::string out;
    const size_t shown =
        (max_columns > 0 && (cells.size() > static_cast<size_t>(max_columns) || more))
            ? static_cast<size_t>(max_columns)
            : cells.size();
    for (size_t i = 0; i < shown; ++i)
        out += cells[i].Glyph();
    if (shown < cells.size() || more)
        out += kRowCutMark;
    return out;
}
