// The columns of a character, against the C library's wcwidth over every code point it knows.
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <string>

#include "platform/text/UnicodeWidth.h"

namespace {

TEST(UnicodeWidthTest, WideCharactersTakeTwoColumnsAndCombiningMarksNone)
{
    const struct {
        char32_t code;
        int columns;
    } cases[] = {
        {U'a', 1},     {0x00E9, 1},  {0x0301, 0},  {0x20DD, 0},   // Mn, and Me
        {0x1100, 2},   {0x3000, 2},  {0xFF21, 2},  {0x1F600, 2},  // Hangul, CJK, fullwidth, emoji
        {0x302A, 0},                                              // a wide combining mark
        {0xFF61, 1},   {0x2026, 1},                               // halfwidth, ambiguous
        {0x9FFF, 2},   {0x3FFFD, 2}, {0x3FFFE, 1},  // unassigned: wide where Unicode says so
        {0x10FFFF, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unicode_columns(c.code), c.columns) << std::hex << static_cast<unsigned>(c.code);
}

// Where they differ, the C library counts format characters (which rows escape) and the
// conjoining Hangul vowels and finals as none, and two blocks as wide that Unicode 15 gives one
// column (U+3248..U+324F, ambiguous, and the hexagrams U+4DC0..U+4DFF).
bool differs_on_purpose(char32_t c)
{
    const struct {
        char32_t first, last;
    } ranges[] = {
        {0x061C, 0x061C},   {0x1160, 0x11FF},   {0x180E, 0x180E},   {0x200B, 0x200F},
        {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0x3248, 0x324F},
        {0x4DC0, 0x4DFF},   {0xD7B0, 0xD7FF},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
        {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    for (const auto& r : ranges)
        if (c >= r.first && c <= r.last)
            return true;
    return false;
}

TEST(UnicodeWidthTest, AgreesWithTheCLibrarysWcwidth)
{
    const char* saved = setlocale(LC_CTYPE, nullptr);
    const std::string previous = saved != nullptr ? saved : "C";
    if (setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
        GTEST_SKIP() << "no C.UTF-8 locale";
    int compared = 0;
    for (char32_t c = 0x20; c <= 0x10FFFF; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || differs_on_purpose(c))
            continue;
        const int theirs = wcwidth(static_cast<wchar_t>(c));
        if (theirs < 0)
            continue;  // a control, or not assigned in the C library's Unicode
        ++compared;
        ASSERT_EQ(unicode_columns(c), theirs) << std::hex << static_cast<unsigned>(c);
    }
    setlocale(LC_CTYPE, previous.c_str());
    EXPECT_GT(compared, 100000);
}

}  // namespace
