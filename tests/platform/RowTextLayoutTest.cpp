// What a row shows at a width, as data: tabs, escapes, the mark kept in view, paths cut in the
// middle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/RowTextLayout.h"

namespace {

using Style = RowRun::Style;

// A layout written as text: the mark in [brackets], symbols in {braces}, the quiet part in
// <angles>.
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
        }
    }
    return out;
}

// Columns a layout takes: one per character.
int columns(const std::vector<RowRun>& runs)
{
    int count = 0;
    for (const RowRun& run : runs)
        for (unsigned char c : run.text)
            count += (c & 0xC0) != 0x80;
    return count;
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
        {"/tmp/a\xfe\nb.c", "/tmp/a{\\xFE↵}b.c"},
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

}  // namespace
