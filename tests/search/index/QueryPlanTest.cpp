// The planner: what each pattern requires, and that what it requires is truly in every match,
// checked against the real regex search over random text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "search/index/QueryPlan.h"
#include "search/match/AsciiCase.h"
#include "search/match/RegexMatcher.h"
#include "search/source/MemorySource.h"
#include "tests/search/match/RegexRows.h"

namespace {

using trovex::index::plan_literal;
using trovex::index::plan_regex;
using trovex::index::QueryPlan;
using Alternatives = std::vector<std::vector<std::string>>;

// A pattern with the plan expected of it. A match needs one of the outer list's alternatives, and
// all the literals of that inner list together.
struct PlanCase {
    const char* pattern;
    bool ignore_case;
    Alternatives required;  // empty: the plan asks nothing
};

// An alternation requires no more than its weakest branch: `foo|.*` asks nothing, since `.*`
// matches any line. A bar splits the pattern only where it is an operator, not in `[|]` or after a
// backslash.
const PlanCase kCases[] = {
    {"mutex_lock", false, {{"mutex_lock"}}},
    {"spin_lock_irqsave\\(&\\w+->\\w+, *flags\\)", false, {{"spin_lock_irqsave(&"}}},
    {"foo|barbaz", false, {{"foo"}, {"barbaz"}}},
    {"foo|b", false, {{"foo"}, {"b"}}},
    {"foo|.*", false, {}},
    {"(foo|bar)baz", false, {{"baz"}}},
    {"[|]abc|def", false, {{"abc"}, {"def"}}},
    {"a\\|bcd", false, {{"a|bcd"}}},
    {"(?i)abc|def", false, {}},
    {"abc(?i)x|def", false, {}},
    {"\\Qa|b\\E", false, {}},
    {"(*UCP)abc|def", false, {}},
    {"colou?r", false, {{"colo"}}},
    {".*", false, {}},
    {"\\w+", false, {}},
    {"PM_SUSPEND", true, {{"PEND"}}},  // s folds to the long s
    {"kmalloc", true, {{"malloc"}}},   // k folds to the Kelvin sign
    {"x(?:yz)+", false, {{"x"}}},
};

TEST(QueryPlanTest, RequiresWhatEachPatternRequires)
{
    for (const PlanCase& c : kCases) {
        const QueryPlan plan = plan_regex(c.pattern, c.ignore_case);
        EXPECT_EQ(plan.any, c.required.empty()) << c.pattern;
        // The alternatives are compared as nested vectors, so their order counts too.
        if (!plan.any) {
            EXPECT_EQ(plan.alternatives, c.required) << c.pattern;
        }
    }
    EXPECT_EQ(plan_literal("PM_SUSPEND").alternatives, Alternatives{{"PM_SUSPEND"}});
    EXPECT_TRUE(plan_literal("").any);
}

// Both strings are copies because they are lowered in place. Case is folded whatever the plan's
// own setting, so this tells presence up to ASCII case.
bool holds_folded(std::string line, std::string literal)
{
    trovex::match::ascii_case::LowerInPlace(line.data());
    trovex::match::ascii_case::LowerInPlace(literal.data());
    return line.find(literal) != std::string::npos;
}

// Random lines from the pattern's own characters and a few others, case mixed, so that matches
// come often; every line a match is on must hold one alternative whole.
TEST(QueryPlanTest, WhatItRequiresEveryMatchHolds)
{
    const char* patterns[] = {
        "ab|cd",    "a(b|c)d",  "ab+c",     "(ab)?cd", "a.c|bd",      "[ab]cd|ac",
        "abc|b",    "c\\w*d",   "a[^b]c",   "abc",     "(?:ab|cd)+x", "b{2}c",
        "a|bc|cab", "\\bab\\b", "(a)\\1bc", "ab(?=c)", "a\\x62c",
    };
    // One generator serves all patterns, and a plan that asks nothing draws no lines, so a change
    // to the list or the planner gives later patterns other text.
    std::mt19937 random(24);
    // The last two bytes are a UTF-8 e-acute, but bytes are drawn singly, so lines also hold
    // broken halves of it. There is no line end here, which keeps `lines` in step with the lines
    // of `text`.
    const std::string alphabet = "abcdxABCD _\xc3\xa9";
    for (const char* pattern : patterns) {
        for (bool ignore_case : {false, true}) {
            const QueryPlan plan = plan_regex(pattern, ignore_case);
            if (plan.any)
                continue;
            trovex::match::RegexError error;
            auto matcher =
                trovex::match::RegexMatcher::Compile(pattern, {ignore_case, false}, &error);
            ASSERT_TRUE(matcher) << pattern << ": " << error.message;
            std::string text;
            std::vector<std::string> lines;
            for (int l = 0; l < 3000; ++l) {
                std::string line;
                // Lengths run from 0 to 11, so empty lines occur as well.
                const int length = static_cast<int>(random() % 12);
                for (int i = 0; i < length; ++i)
                    line += alphabet[random() % alphabet.size()];
                lines.push_back(line);
                text += line + "\n";
            }
            auto searcher = matcher->NewSearcher();
            trovex::source::MemorySource source(text);
            RegexRowCollector rows;
            searcher->Search(source, rows);
            // Without a match the loop below would check nothing and the pattern would pass
            // unproved.
            ASSERT_FALSE(rows.rows.empty()) << pattern;
            for (const RegexRow& row : rows.rows) {
                // Rows count lines from one, the vector from zero.
                const std::string& line = lines[static_cast<size_t>(row.line - 1)];
                bool held = false;
                // With the alternatives {ab} and {cd}, the line "xcd" fails the first and is held
                // by the second.
                for (const std::vector<std::string>& literals : plan.alternatives) {
                    bool all = true;
                    for (const std::string& literal : literals)
                        all = all && holds_folded(line, literal);
                    held = held || all;
                }
                EXPECT_TRUE(held) << pattern << (ignore_case ? " -i" : "") << " on '" << line
                                  << "'";
            }
        }
    }
}

}  // namespace
