#include "platform/text/RowTextLayout.h"

#include <algorithm>
#include <cstdint>

#include "platform/text/UnicodeWidth.h"

namespace {

constexpr int kTabWidth = 8;

// The characters escapes are made of; cells point into it.
constexpr std::string_view kEscapeChars = "\\xu{}0123456789ABCDEF";
constexpr size_t kHexDigits = 5;

// One column of a laid-out row. A character takes one cell, a wide one two (its glyph in the
// first, nothing in the second); combining marks are part of the glyph of their character.
struct Cell {
    enum class Kind : uint8_t {
        kCharacter,  // a character of the text, with the combining marks after it
        kLoneMark,   // combining marks with no character to join: a column, and a run, their own
        kOther,      // a blank of a tab, a character of an escape or a symbol, a second column
    };
    std::string_view glyph;  // into the row's text or a constant; empty: a second column
    RowRun::Style style;
    Kind kind = Kind::kOther;
};

// What one character of a row's text shows as.
struct Shown {
    enum class Kind { kTab, kNewline, kByteEscapes, kCodeEscape, kCharacter, kMark };
    Kind kind;
    size_t length;      // bytes of the text it stands for
    char32_t code = 0;  // the character, for kCodeEscape, kCharacter and kMark
    int columns = 1;    // a kCharacter's columns: 1 or 2
};

// Length of the valid UTF-8 sequence at `at`, or 0 when the byte there starts none; `*code`
// gets its character.
size_t utf8_sequence(std::string_view text, size_t at, char32_t* code)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    uint32_t value = 0;
    if (lead < 0x80) {
        *code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not valid.
    if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
        (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *code = value;
    return length;
}

// Characters that change the order in which text is drawn, or draw nothing at all: the bidi
// embeddings, overrides, isolates and marks, the zero-width space and joiners, the word joiner
// and the byte-order mark. Drawn as they are, they could make a row show what its line does not
// hold; they show as "\u{202E}".
bool is_hidden_format(char32_t code)
{
    return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
           (code >= 0x200B && code <= 0x200F) || code == 0x061C || code == 0x2060 || code == 0xFEFF;
}

// The character at `at` (text ends where the part being laid out does, so that nothing past it
// is read as part of a character).
Shown classify(std::string_view text, size_t at)
{
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte == '\t')
        return {Shown::Kind::kTab, 1};
    if (byte == '\n')
        return {Shown::Kind::kNewline, 1};
    if (byte < 0x20 || byte == 0x7F)
        return {Shown::Kind::kByteEscapes, 1};
    char32_t code = 0;
    const size_t length = utf8_sequence(text, at, &code);
    if (length == 0)
        return {Shown::Kind::kByteEscapes, 1};
    // C1 controls escape as C0 ones do, byte by byte: "\xC2\x85".
    if (code >= 0x80 && code <= 0x9F)
        return {Shown::Kind::kByteEscapes, length};
    if (is_hidden_format(code))
        return {Shown::Kind::kCodeEscape, length, code};
    const int columns = unicode_columns(code);
    if (columns == 0)
        return {Shown::Kind::kMark, length, code};
    return {Shown::Kind::kCharacter, length, code, columns};
}

int hex_digits(char32_t code)
{
    int digits = 1;
    while (code >>= 4)
        ++digits;
    return digits;
}

// The columns an escape of `shown` takes.
int escape_columns(const Shown& shown)
{
    return shown.kind == Shown::Kind::kByteEscapes ? 4 * static_cast<int>(shown.length)
                                                   : 4 + hex_digits(shown.code);
}

void push_escape_char(std::vector<Cell>* cells, size_t index)
{
    cells->push_back({kEscapeChars.substr(index, 1), RowRun::Style::kSymbol});
}

void push_byte_escape(std::vector<Cell>* cells, unsigned char byte)
{
    push_escape_char(cells, 0);
    push_escape_char(cells, 1);
    push_escape_char(cells, kHexDigits + (byte >> 4));
    push_escape_char(cells, kHexDigits + (byte & 0x0F));
}

void push_code_escape(std::vector<Cell>* cells, char32_t code)
{
    push_escape_char(cells, 0);
    push_escape_char(cells, 2);
    push_escape_char(cells, 3);
    for (int shift = 4 * (hex_digits(code) - 1); shift >= 0; shift -= 4)
        push_escape_char(cells, kHexDigits + ((code >> shift) & 0x0F));
    push_escape_char(cells, 4);
}

// A combining mark joins the character right before it in the text, unless the mark begins the
// marked occurrence (or the new text of a preview), which then shows on its own.
void push_mark(std::vector<Cell>* cells, std::string_view mark, RowRun::Style style)
{
    Cell* base = nullptr;
    if (!cells->empty()) {
        base = &cells->back();
        if (base->glyph.empty() && cells->size() >= 2)
            base = &(*cells)[cells->size() - 2];  // the second column of a wide character
    }
    const bool joins = base != nullptr && base->kind != Cell::Kind::kOther &&
                       base->glyph.data() + base->glyph.size() == mark.data() &&
                       !(style != RowRun::Style::kText && base->style != style);
    if (joins)
        base->glyph = std::string_view(base->glyph.data(), base->glyph.size() + mark.size());
    else
        cells->push_back({mark, style, Cell::Kind::kLoneMark});
}

// Lays out text[from, to) as cells, the first at column `column` (tab stops count from
// `tab_origin`). Each cell's style comes from `style_of(byte offset)`. Stops early once `limit`
// cells are made (0: no limit). Returns the byte where it stopped.
template <class StyleOf>
size_t lay_out(std::string_view text, size_t from, size_t to, int tab_origin,
               std::vector<Cell>* cells, StyleOf style_of, size_t limit = 0)
{
    const std::string_view part = text.substr(0, to);
    size_t at = from;
    while (at < to && (limit == 0 || cells->size() < limit)) {
        const Shown shown = classify(part, at);
        const RowRun::Style style = style_of(at);
        switch (shown.kind) {
        case Shown::Kind::kTab: {
            const int column = static_cast<int>(cells->size()) - tab_origin;
            const int spaces = kTabWidth - ((column % kTabWidth) + kTabWidth) % kTabWidth;
            for (int i = 0; i < spaces; ++i)
                cells->push_back({" ", style});
            break;
        }
        case Shown::Kind::kNewline:
            cells->push_back({kRowNewlineSymbol, RowRun::Style::kSymbol});
            break;
        case Shown::Kind::kByteEscapes:
            for (size_t i = 0; i < shown.length; ++i)
                push_byte_escape(cells, static_cast<unsigned char>(text[at + i]));
            break;
        case Shown::Kind::kCodeEscape:
            push_code_escape(cells, shown.code);
            break;
        case Shown::Kind::kCharacter:
            cells->push_back({text.substr(at, shown.length), style, Cell::Kind::kCharacter});
            if (shown.columns == 2)
                cells->push_back({{}, style});
            break;
        case Shown::Kind::kMark:
            push_mark(cells, text.substr(at, shown.length), style);
            break;
        }
        at += shown.length;
    }
    return at;
}

// The columns text[from, to) takes when it starts at column `column` (tab stops at multiples of
// 8), as lay_out would make them.
int count_columns(std::string_view text, size_t from, size_t to, int column)
{
    const std::string_view part = text.substr(0, to);
    bool after_character = false;  // a combining mark here would join it
    for (size_t at = from; at < to;) {
        const Shown shown = classify(part, at);
        switch (shown.kind) {
        case Shown::Kind::kTab:
            column += kTabWidth - column % kTabWidth;
            break;
        case Shown::Kind::kNewline:
            column += 1;
            break;
        case Shown::Kind::kByteEscapes:
        case Shown::Kind::kCodeEscape:
            column += escape_columns(shown);
            break;
        case Shown::Kind::kCharacter:
            column += shown.columns;
            break;
        case Shown::Kind::kMark:
            column += after_character ? 0 : 1;
            break;
        }
        after_character = shown.kind == Shown::Kind::kCharacter || shown.kind == Shown::Kind::kMark;
        at += shown.length;
    }
    return column;
}

// Cuts fall between characters: one that would fall on the second column of a wide character
// moves before it, or after it.
size_t cut_before(const std::vector<Cell>& cells, size_t at)
{
    while (at > 0 && at < cells.size() && cells[at].glyph.empty())
        --at;
    return at;
}

size_t cut_after(const std::vector<Cell>& cells, size_t at)
{
    while (at < cells.size() && cells[at].glyph.empty())
        ++at;
    return at;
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

// A lone combining mark starts a run of its own, so that row_run_pieces gives it its column.
void append_cells(std::vector<RowRun>* runs, std::vector<Cell>::const_iterator first,
                  std::vector<Cell>::const_iterator last)
{
    for (auto it = first; it != last; ++it) {
        if (!runs->empty() && runs->back().style == it->style && it->kind != Cell::Kind::kLoneMark)
            runs->back().text += it->glyph;
        else
            runs->push_back({it->style, std::string(it->glyph)});
    }
}

void append_cut(std::vector<RowRun>* runs)
{
    runs->push_back({RowRun::Style::kSymbol, std::string(kRowCutMark)});
}

// Where a marked row's text after its first field (at `field`) is laid out from. A mark far out
// is shown after a cut with less than a width of text before it; bytes before that are only
// counted (for the tab stops), not laid out. A character takes at most four bytes, so four bytes
// per column of width leave enough, combining marks aside.
size_t far_mark_start(std::string_view text, size_t field, size_t mark_begin, int width)
{
    if (width <= 0 || mark_begin - field <= 4 * static_cast<size_t>(width) + 16)
        return field;
    size_t from = mark_begin - 4 * static_cast<size_t>(width);
    char32_t code = 0;
    // Not in the middle of a UTF-8 sequence, nor between a character and its marks.
    while (from > field && ((static_cast<unsigned char>(text[from]) & 0xC0) == 0x80 ||
                            (utf8_sequence(text, from, &code) > 1 && unicode_columns(code) == 0)))
        --from;
    return from;
}

// `inserted_from` (at most the mark's end) splits the mark of a replacement preview: the old text
// before it, struck out, the new text from it on. SIZE_MAX for a plain mark.
std::vector<RowRun> lay_out_marked(const RowLayoutInput& in, size_t inserted_from = SIZE_MAX)
{
    const std::string_view text = in.text;
    const size_t mark_begin = std::min(in.mark_offset, text.size());
    const size_t mark_end = std::min(mark_begin + in.mark_length, text.size());
    size_t field = first_field_end(text);
    if (field > mark_begin)
        field = 0;
    auto style_of = [&](size_t at) {
        if (at < mark_begin || at >= mark_end)
            return RowRun::Style::kText;
        if (inserted_from == SIZE_MAX)
            return RowRun::Style::kMark;
        return at < inserted_from ? RowRun::Style::kStruck : RowRun::Style::kInserted;
    };

    std::vector<Cell> head;
    lay_out(text, 0, field, 0, &head, style_of);
    const int field_columns = static_cast<int>(head.size());
    // The rest, with tab stops from the field's end; up to the mark's end and a width beyond it
    // is all that can ever show.
    std::vector<Cell> rest;
    const size_t from = far_mark_start(text, field, mark_begin, in.width);
    const int skipped_columns = from > field ? count_columns(text, field, from, 0) : 0;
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
        const size_t shown = cut_before(all, static_cast<size_t>(std::max(0, width - 1)));
        append_cells(&runs, all.begin(), all.begin() + static_cast<ptrdiff_t>(shown));
        append_cut(&runs);
        return runs;
    }
    append_cells(&runs, head.begin(), head.end());
    const size_t room = static_cast<size_t>(width - field_columns);  // columns after the field
    if (mark_last + 1 > room || skipped) {
        // Cut before the mark, keeping a third of the spare room as text before it.
        const size_t shown_room = room - 1;  // one column for the cut mark
        const size_t mark_columns = mark_last - mark_first;
        const size_t before = mark_columns < shown_room ? (shown_room - mark_columns) / 3 : 0;
        const size_t start = cut_after(rest, mark_first - std::min(before, mark_first));
        append_cut(&runs);
        const size_t end = std::min(rest.size(), start + shown_room);
        const bool cut_right = end < rest.size() || more;
        const size_t last = cut_right ? cut_before(rest, end - 1) : end;
        append_cells(&runs, rest.begin() + static_cast<ptrdiff_t>(start),
                     rest.begin() + static_cast<ptrdiff_t>(std::max(start, last)));
        if (cut_right)
            append_cut(&runs);
        return runs;
    }
    const bool cut_right = rest.size() > room || more;
    const size_t last = cut_right ? cut_before(rest, room - 1) : rest.size();
    append_cells(&runs, rest.begin(), rest.begin() + static_cast<ptrdiff_t>(last));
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
    const size_t head = cut_before(cells, keep - tail);
    const size_t tail_begin = cut_after(cells, cells.size() - tail);
    append_cells(&runs, cells.begin(), cells.begin() + static_cast<ptrdiff_t>(head));
    append_cut(&runs);
    append_cells(&runs, cells.begin() + static_cast<ptrdiff_t>(tail_begin), cells.end());
    return runs;
}

}  // namespace

std::string_view without_windows_line_end(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

std::vector<RowRun> lay_out_row_text(const RowLayoutInput& input)
{
    if (input.mark_length > 0 && input.mark_offset < input.text.size()) {
        RowLayoutInput line = input;
        line.text = without_windows_line_end(input.text);
        if (!input.replaced)
            return lay_out_marked(line);
        // The line as it will be written, the old occurrence kept before the new text.
        const size_t mark_end = std::min(line.mark_offset + line.mark_length, line.text.size());
        std::string composed(line.text.substr(0, mark_end));
        composed += input.replacement;
        composed += line.text.substr(mark_end);
        line.text = composed;
        line.mark_length = mark_end - line.mark_offset + input.replacement.size();
        return lay_out_marked(line, mark_end);
    }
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
    if (marked)
        text = without_windows_line_end(text);
    std::vector<Cell> cells;
    const size_t limit = max_columns > 0 ? static_cast<size_t>(max_columns) + 1 : 0;
    auto plain = [](size_t) { return RowRun::Style::kText; };
    const size_t field = marked ? first_field_end(text) : 0;
    lay_out(text, 0, field, 0, &cells, plain, limit);
    const bool more = lay_out(text, field, text.size(), static_cast<int>(cells.size()), &cells,
                              plain, limit) < text.size();
    const bool cut = max_columns > 0 && (cells.size() > static_cast<size_t>(max_columns) || more);
    const size_t shown = cut ? cut_before(cells, static_cast<size_t>(max_columns)) : cells.size();
    std::string out;
    for (size_t i = 0; i < shown; ++i)
        out += cells[i].glyph;
    if (cut)
        out += kRowCutMark;
    return out;
}

std::vector<RowPiece> row_run_pieces(std::string_view run_text)
{
    std::vector<RowPiece> pieces;
    int column = 0;
    for (size_t at = 0; at < run_text.size();) {
        char32_t code = 0;
        const size_t length = std::max<size_t>(1, utf8_sequence(run_text, at, &code));
        int columns = unicode_columns(code);
        if (columns == 0 && pieces.empty())
            columns = 1;  // a mark that begins a run has nothing to join (append_cells)
        if (columns == 0 || (columns == 1 && !pieces.empty() && !pieces.back().wide)) {
            RowPiece& last = pieces.back();
            last.text = std::string_view(last.text.data(), last.text.size() + length);
            last.columns += columns;
        } else {
            pieces.push_back({run_text.substr(at, length), column, columns, columns == 2});
        }
        column += columns;
        at += length;
    }
    return pieces;
}

int row_run_columns(std::string_view run_text)
{
    int columns = 0;
    for (const RowPiece& piece : row_run_pieces(run_text))
        columns += piece.columns;
    return columns;
}
