/*
 * Checks how a replacement text is parsed against a pattern and then expanded for one hit.
 * ForRegex refuses bad references up front with an offset and a message; Expand later matches the
 * pattern again at the hit's column and appends the result, or reports that the hit no longer
 * stands. Literal texts skip both the parsing and the match.
 */
#include "search/edit/Replacement.h"

#include <gtest/gtest.h>

#include "search/match/RegexMatcher.h"

namespace {

using trovex::edit::Replacement;
using trovex::edit::ReplacementError;
using trovex::match::RegexMatcher;

std::unique_ptr<RegexMatcher> Compile(const char* pattern, bool whole_word = false)
{
    trovex::match::RegexError error;
    return RegexMatcher::Compile(pattern, {false, whole_word}, &error);
}

struct ExpandCase {
    const char* pattern;
    const char* replacement;
    const char* line;
    size_t column;
    size_t length;
    const char* expected;  // null: the hit does not match again there
};

TEST(ReplacementTest, ExpandsGroupsFromTheHitMatchedAgainAtItsColumn)
{
    // Braces end a group number: "${2}_${1}0" on "aab" gives "b_aa0", where "$10" would name group
    // ten. In the last row `$12` is group twelve, "2", and `$1` adds "1"; read as group one and a
    // "2" it would give "121".
    const ExpandCase cases[] = {
        {"(a+)(b+)", "$2$1", "xaab", 1, 3, "baa"},
        {"(a+)(b+)", "${2}_${1}0", "aab", 0, 3, "b_aa0"},
        {"(?<word>\\w+)=(\\d)", "${word}:$2:$0", "key=7", 0, 5, "key:7:key=7"},
        {"(?<w>\\w+)", "[$w]", "abc", 0, 3, "[abc]"},
        {"(x)|(y)", "<$1|$2>", "y", 0, 1, "<|y>"},  // a group that took no part: nothing
        {"a", "$$1 costs $$", "a", 0, 1, "$1 costs $"},
        {"(?<=q)u", "U$0", "quq", 1, 1, "Uu"},  // lookbehind sees the text before the hit
        {"^b", "B", "ab", 1, 1, nullptr},       // ^ is the line's start, not the hit's
        {"ab", "X", "abab", 2, 2, "X"},
        {"ab", "X", "abab", 1, 2, nullptr},  // moved: no longer at its column
        {"a+", "X", "aaa", 0, 2, nullptr},   // a longer match there now
        {"(\\d)(\\d)(\\d)(\\d)(\\d)(\\d)(\\d)(\\d)(\\d)(\\d)(\\d)(\\d)", "$12$1", "123456789012", 0,
         12, "21"},
    };
    for (const ExpandCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " -> " + c.replacement + " on " + c.line);
        const auto matcher = Compile(c.pattern);
        ASSERT_TRUE(matcher);
        ReplacementError error;
        const auto replacement = Replacement::ForRegex(c.replacement, *matcher, &error);
        ASSERT_TRUE(replacement) << error.message;
        // The text already there shows that Expand appends, and that a failed match leaves the
        // output as it was.
        std::string out = "kept:";
        const bool expanded = replacement->Expand(c.line, c.column, c.length, &out);
        EXPECT_EQ(expanded, c.expected != nullptr);
        EXPECT_EQ(out, std::string("kept:") + (c.expected ? c.expected : ""));
    }
}

TEST(ReplacementTest, WholeWordHitsKeepTheirGroups)
{
    const auto matcher = Compile("f(o+)", true);
    const auto replacement = Replacement::ForRegex("g$1", *matcher, nullptr);
    std::string out;
    // Whole-word matching must not shift the group numbers: `$1` is still "oo" of "foo".
    EXPECT_TRUE(replacement->Expand("a foo b", 2, 3, &out));
    EXPECT_EQ(out, "goo");
}

TEST(ReplacementTest, RefusesReferencesThePatternCannotFill)
{
    const struct {
        const char* replacement;
        // Where the refused reference starts, at its `$`; not compared for "ok $x", which is
        // valid.
        size_t offset;
    } cases[] = {{"$3", 0},  {"x$", 1},  {"a$-", 1},  {"${nope}", 0},
                 {"${1", 0}, {"${}", 0}, {"$100", 0}, {"ok $x", 3}};
    // Two groups, the second optional. A reference to `x` is accepted although the group may take
    // no part in a match.
    const auto matcher = Compile("(a)(?<x>b)?");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replacement);
        ReplacementError error;
        const bool valid = std::string_view(c.replacement) == "ok $x";
        EXPECT_EQ(Replacement::ForRegex(c.replacement, *matcher, &error) != nullptr, valid);
        if (!valid) {
            EXPECT_EQ(error.offset, c.offset);
            EXPECT_FALSE(error.message.empty());
        }
    }
}

TEST(ReplacementTest, LiteralAndDollarFreeTextsAreConstant)
{
    const auto literal = Replacement::Literal("$1 ${x}");
    std::string out;
    // The hit "any" has nothing to do with the text; a literal is written without looking at the
    // line.
    EXPECT_TRUE(literal->Expand("anything", 0, 3, &out));
    EXPECT_EQ(out, "$1 ${x}");
    EXPECT_TRUE(literal->constant());
    const auto matcher = Compile("a(b)");
    // `$$` is an escape and no reference, so the text is the same for every hit.
    EXPECT_TRUE(Replacement::ForRegex("plain $$", *matcher, nullptr)->constant());
    EXPECT_FALSE(Replacement::ForRegex("$1", *matcher, nullptr)->constant());
}

}  // namespace
