// What a row shows at a width, as data: tabs, escapes, wide characters and combining marks, the
// mark kept in view, paths cut in the middle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/text/RowTextLayout.h"

namespace {

using Style = RowRun::Style;

// A layout written as text: the mark in [brackets], symbols in {braces}, the quiet part in
// <angles>, a preview's struck text in -minuses- and its new text in +pluses+.
std::string sketch(const std::vector<RowRun>& runs)
{
    std::string out;
    for (const RowRun& run : runs) {
        switch (run.style) {
        case Style::kText:
            out += run.text;
            break;
        case Style::kQuiet:
            out += "<" + run.text + ">";
            break;
        case Style::kMark:
            out += "[" + run.text + "]";
            break;
        case Style::kSymbol:
            out += "{" + run.text + "}";
            break;
        case Style::kStruck:
            out += "-" + run.text + "-";
            break;
        case Style::kInserted:
            out += "+" + run.text + "+";
            break;
        }
    }
    return out;
}

// Columns a layout takes, as the painter places its runs.
int columns(const std::vector<RowRun>& runs)
{
    int count = 0;
    for (const RowRun& run : runs)
        count += row_run_columns(run.text);
    return count;
}

// The column where the first marked run starts; -1 when none is marked.
int mark_column(const std::vector<RowRun>& runs)
{
    int count = 0;
    for (const RowRun& run : runs) {
        if (run.style == Style::kMark)
            return count;
        count += row_run_columns(run.text);
    }
    return -1;
}

// A hit row as the result list makes it: the number in four columns, three blanks, the line.
RowLayoutInput hit(int line, const std::string& text, const std::string& needle, int width,
                   std::string* storage)
{
    char number[16];
    snprintf(number, sizeof number, "%4d   ", line);
    *storage = number + text;
    RowLayoutInput input;
    input.text = *storage;
    input.mark_offset = storage->find(needle, 7);
    input.mark_length = needle.size();
    input.width = width;
    return input;
}

TEST(RowTextLayoutTest, MarkedRowsKeepTheirOccurrenceInView)
{
    const std::string deep = "\t\t\t\t\t\t\tif (mutex_is_locked(&lock))";
    const std::string wide = "SEQCOUNT_LOCKNAME(mutex,     struct mutex,   s->lock,        mutex)";
    const struct {
        std::string line;
        std::string needle;
        int width;
        std::string shown;
    } cases[] = {
        // Fits: shown whole, tabs to the next multiple of 8 counted from the line's start.
        {"\tx = mutex;", "mutex", 0, "  12   " + std::string(8, ' ') + "x = [mutex];"},
        {"ab\tmutex", "mutex", 40, "  12   ab      [mutex]"},
        // Seven tabs push the hit past 40 columns: the indentation goes, the number stays.
        {deep, "mutex", 40, "  12   {…}     if ([mutex]_is_locked(&lock))"},
        // The last of several occurrences on a line, when it is the row's own.
        {wide, "mutex)", 30, "  12   {…}     [mutex)]"},
        // Too long on the right only: cut there.
        {"mutex " + std::string(50, 'x'), "mutex", 20, "  12   [mutex] xxxxxx{…}"},
        // The occurrence far out and more text after it: cut on both sides.
        {std::string(60, 'a') + "mutex" + std::string(60, 'b'), "mutex", 30,
         "  12   {…}aaaaa[mutex]bbbbbbbbbbb{…}"},
        // Far out behind tabs and text (only the end is laid out): the same as near.
        {std::string(40, '\t') + std::string(300, 'a') + "mutex" + std::string(60, 'b'), "mutex",
         30, "  12   {…}aaaaa[mutex]bbbbbbbbbbb{…}"},
        {std::string(300, 'a') + "\tmutex", "mutex", 30, "  12   {…}a    [mutex]"},
        // An occurrence wider than the room: as much of it as fits.
        {std::string(30, 'a') + std::string(40, 'm'), std::string(40, 'm'), 20,
         "  12   {…}[mmmmmmmmmmm]{…}"},
        // A Windows line end is not shown; another carriage return is.
        {"x = mutex;\r", "mutex", 0, "  12   x = [mutex];"},
        {"mutex\r", "mutex", 0, "  12   [mutex]"},
        {"a\rmutex\r\r", "mutex", 0, "  12   a{\\x0D}[mutex]{\\x0D}"},
        {"mutex " + std::string(50, 'x') + "\r", "mutex", 20, "  12   [mutex] xxxxxx{…}"},
        {std::string(14, 'x') + "mutex\r", "mutex", 26, "  12   xxxxxxxxxxxxxx[mutex]"},
    };
    for (const auto& c : cases) {
        std::string storage;
        const std::vector<RowRun> runs =
            lay_out_row_text(hit(12, c.line, c.needle, c.width, &storage));
        EXPECT_EQ(sketch(runs), c.shown) << c.line;
        if (c.width > 0) {
            EXPECT_LE(columns(runs), c.width) << c.line;
        }
    }
}

TEST(RowTextLayoutTest, BytesThatAreNotTextShowAsEscapes)
{
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"caf\xc3\xa9", "café"},
        {"a\xff"
         "b",
         "a{\\xFF}b"},
        {"bad\xc3", "bad{\\xC3}"},              // a sequence cut short
        {"\xc0\xaf", "{\\xC0\\xAF}"},           // an overlong form
        {"\xed\xa0\x80", "{\\xED\\xA0\\x80}"},  // a surrogate
        {"two\nlines", "two{↵}lines"},
        {"esc\x1b[0m", "esc{\\x1B}[0m"},
        {std::string("nul\0at\0", 7), "nul{\\x00}at{\\x00}"},
        {"/tmp/a\xfe\nb.c", "/tmp/a{\\xFE↵}b.c"},
        {"a\rb", "a{\\x0D}b"},
        {"name.c\r", "name.c{\\x0D}"},  // only a line loses its carriage return
        // C1 controls escape as C0 ones, byte by byte; U+00A0 after them is text.
        {"nel\xc2\x85x", "nel{\\xC2\\x85}x"},
        {"\xc2\x80\xc2\x9f\xc2\xa0", "{\\xC2\\x80\\xC2\\x9F}\xc2\xa0"},
    };
    for (const auto& c : cases) {
        RowLayoutInput input;
        input.text = c.text;
        EXPECT_EQ(sketch(lay_out_row_text(input)), c.shown);
    }
    EXPECT_EQ(visible_row_text("a\tb\xff\nc", 0), "a       b\\xFF↵c");
    EXPECT_EQ(visible_row_text("abcdefgh", 5), "abcde…");
    EXPECT_EQ(visible_row_text("abcde", 5), "abcde");
    EXPECT_EQ(visible_row_text("  12   ab\tc", 0, true), "  12   ab      c")
        << "tabs as in a marked row";
    EXPECT_EQ(visible_row_text("  12   ab\r", 0, true), "  12   ab") << "a line's Windows line end";
    EXPECT_EQ(visible_row_text("ab\r", 0), "ab\\x0D");
}

// Each of these would reorder or hide what a row shows (a line holding U+202E draws a '}' as
// '{'): it shows as an escape, and the text around it stays in its order.
TEST(RowTextLayoutTest, BidiAndInvisibleFormatCharactersShowAsEscapes)
{
    const char32_t hidden[] = {0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066,
                               0x2067, 0x2068, 0x2069, 0x200E, 0x200F, 0x061C,
                               0x200B, 0x200C, 0x200D, 0x2060, 0xFEFF};
    for (const char32_t code : hidden) {
        std::string utf8;
        if (code < 0x800) {
            utf8 = {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
        } else {
            utf8 = {static_cast<char>(0xE0 | (code >> 12)),
                    static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (code & 0x3F))};
        }
        char escape[16];
        snprintf(escape, sizeof escape, "\\u{%X}", static_cast<unsigned>(code));
        std::string storage;
        const std::vector<RowRun> runs =
            lay_out_row_text(hit(3, "if (x) " + utf8 + "} else { hit(); }", "hit", 0, &storage));
        EXPECT_EQ(sketch(runs), "   3   if (x) {" + std::string(escape) + "}} else { [hit](); }")
            << escape;
        EXPECT_EQ(mark_column(runs), 7 + 7 + static_cast<int>(strlen(escape)) + 9) << escape;
        const std::string path = "/src/a" + utf8 + "b.c";
        RowLayoutInput name;
        name.text = path;
        EXPECT_EQ(sketch(lay_out_row_text(name)), "/src/a{" + std::string(escape) + "}b.c");
    }
}

// East Asian wide characters take two columns, combining marks none: for tab stops, for the
// cuts and for where the mark lies.
TEST(RowTextLayoutTest, WideCharactersTakeTwoColumnsAndCombiningMarksNone)
{
    const std::string wide = "宽";  // U+5BBD, a CJK ideograph
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    const std::string e_acute = "e\u0301";  // e and U+0301
    const struct {
        std::string line;
        std::string needle;
        int width;
        std::string shown;
        int mark_column;
    } cases[] = {
        {"ＡＢＣ needle", "needle", 0, "  12   ＡＢＣ [needle]", 14},  // ＡＢＣ
        {"ＡＢＣ", "Ｂ", 0, "  12   Ａ[Ｂ]Ｃ", 9},                     // a wide hit
        // Tab stops count wide characters twice and combining marks not at all.
        {times(wide, 2) + "\tneedle", "needle", 0, "  12   " + times(wide, 2) + "    [needle]", 15},
        {times(wide, 5) + "\tneedle", "needle", 0, "  12   " + times(wide, 5) + "      [needle]",
         23},
        {times(e_acute, 2) + "\tneedle", "needle", 0,
         "  12   " + times(e_acute, 2) + "      [needle]", 15},
        // A mark joins the character before it, also past the hit's end; one that begins a hit
        // or has no character before it takes a column of its own.
        {"x" + e_acute + "y", "e", 0, "  12   x[" + e_acute + "]y", 8},
        {e_acute + "y", "\u0301", 0, "  12   e[\u0301]y", 8},
        {"\u0301needle", "needle", 0, "  12   \u0301[needle]", 8},
        // A far hit after wide characters: the cut before it falls between two of them.
        {times(wide, 40) + "needle" + "tail", "needle", 30,
         "  12   {…}" + times(wide, 2) + "[needle]tail", 12},
        {times(wide, 100) + "needle" + std::string(60, 'b'), "needle", 30,
         "  12   {…}" + times(wide, 2) + "[needle]bbbbbbbbbbb{…}", 12},
        // Only the end of the line is laid out; the tab stops still count every column before:
        // 206 columns, so the tab takes 2.
        {times(wide, 103) + "\tneedle", "needle", 30, "  12   {…}" + wide + "  [needle]", 12},
        // 101 columns, so 3 for the tab, however the marks fall where laying out starts.
        {"x" + times(e_acute, 100) + "\tneedle", "needle", 30,
         "  12   {…}" + times(e_acute, 2) + "   [needle]", 13},
        // Cut at the right before a wide character that would not fit whole.
        {"needle" + times(wide, 40), "needle", 20, "  12   [needle]" + times(wide, 3) + "{…}", 7},
        {"needle" + times(wide, 40), "needle", 21, "  12   [needle]" + times(wide, 3) + "{…}", 7},
    };
    for (const auto& c : cases) {
        std::string storage;
        const std::vector<RowRun> runs =
            lay_out_row_text(hit(12, c.line, c.needle, c.width, &storage));
        EXPECT_EQ(sketch(runs), c.shown) << c.line;
        EXPECT_EQ(mark_column(runs), c.mark_column) << c.line;
        if (c.width > 0) {
            EXPECT_LE(columns(runs), c.width) << c.line;
        }
    }
    // A path cut in the middle: neither cut splits a wide character.
    const std::string path = "/src/" + times(wide, 20) + "/name.c";
    RowLayoutInput name;
    name.text = path;
    name.width = 20;
    EXPECT_EQ(sketch(lay_out_row_text(name)), "/src/" + times(wide, 2) + "{…}" + wide + "/name.c");
    EXPECT_EQ(visible_row_text(times(wide, 4), 5), times(wide, 2) + "…");
    EXPECT_EQ(visible_row_text(wide + "\t|", 0), wide + "      |");
}

// The painter draws a run in these pieces, each at its column: a wide character alone, so that
// its glyph stays in its two columns whatever the font's fallback makes of it.
TEST(RowTextLayoutTest, RunsAreDrawnInPiecesThatKeepWideCharactersInTheirColumns)
{
    const struct {
        std::string run;
        std::vector<RowPiece> pieces;
    } cases[] = {
        {"abc", {{"abc", 0, 3, false}}},
        {"ＡＢ", {{"Ａ", 0, 2, true}, {"Ｂ", 2, 2, true}}},
        {"aＡb", {{"a", 0, 1, false}, {"Ａ", 1, 2, true}, {"b", 3, 1, false}}},
        {"e\u0301x", {{"e\u0301x", 0, 2, false}}},
        {"Ａ\u0301b", {{"Ａ\u0301", 0, 2, true}, {"b", 2, 1, false}}},
        {"\u0301a", {{"\u0301a", 0, 2, false}}},  // a mark that begins a run: a column
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(row_run_pieces(c.run), c.pieces) << c.run;
}

TEST(RowTextLayoutTest, PathsAreCutInTheMiddleWithTheStartFolderQuieter)
{
    const std::string path = "/usr/src/linux/drivers/gpu/drm/amd/display/dc/dml/display_mode_vba.c";
    const struct {
        size_t quiet;
        int width;
        std::string shown;
    } cases[] = {
        {15, 0, "</usr/src/linux/>drivers/gpu/drm/amd/display/dc/dml/display_mode_vba.c"},
        {15, 41, "</usr/src/linux/>drive{…}l/display_mode_vba.c"},
        {15, 30, "</usr/src/l>{…}/display_mode_vba.c"},  // the file's name whole
        {15, 9, "</usr>{…}ba.c"},
        {0, 9, "/usr{…}ba.c"},
    };
    for (const auto& c : cases) {
        RowLayoutInput input;
        input.text = path;
        input.quiet_prefix = c.quiet;
        input.width = c.width;
        const std::vector<RowRun> runs = lay_out_row_text(input);
        EXPECT_EQ(sketch(runs), c.shown) << c.width;
        if (c.width > 0) {
            EXPECT_EQ(columns(runs), c.width);
        }
    }
}

TEST(RowTextLayoutTest, AReplacementPreviewStrikesTheMarkAndShowsTheNewTextAfterIt)
{
    const struct {
        std::string line;
        std::string needle;
        std::string replacement;
        int width;
        std::string shown;
    } cases[] = {
        {"call(old_name);", "old_name", "new_name", 0, "  12   call(-old_name-+new_name+);"},
        // The new text is laid out as the line's own: tabs from the field's end, escapes.
        {"x = old;", "old", "a\tb\x01", 0, "  12   x = -old-+a        b+{\\x01};"},
        // Empty: the hit is deleted, only struck out.
        {"x = old;", "old", "", 0, "  12   x = -old-;"},
        // A Windows line end stays out of view as it does without a preview.
        {"old\r", "old", "new", 0, "  12   -old-+new+"},
        // Far out, the pair is kept in view together.
        {std::string(60, 'a') + " old tail", "old", "new", 30, "  12   {…}aaaa -old-+new+ tail"},
    };
    for (const auto& c : cases) {
        std::string storage;
        RowLayoutInput input = hit(12, c.line, c.needle, c.width, &storage);
        input.replaced = true;
        input.replacement = c.replacement;
        const std::vector<RowRun> runs = lay_out_row_text(input);
        EXPECT_EQ(sketch(runs), c.shown) << c.line;
        if (c.width > 0) {
            EXPECT_LE(columns(runs), c.width) << c.line;
        }
    }
}

}  // namespace
