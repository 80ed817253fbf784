// Differential test: the prefiltered regex search against the engine alone, over generated
// patterns and texts in which newlines, NULs, invalid bytes, UTF-8 letters and case pairs are
// frequent. A prefilter that drops a line with a match is the fault this is for; the read plans
// check the buffering besides.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "search/match/RegexMatcher.h"
#include "search/match/RequiredLiteral.h"
#include "tests/search/match/RegexRows.h"

using namespace trovex::match;

namespace {

using namespace std::string_view_literals;

const std::string_view kTextPieces[] = {
    "a", "b", "A", "B", "ab", "_", "1", "23", " ", "\t", "\n", "\n", "\r", "-", "(", "\0"sv,
    "\xC3\xA9", "\xC3\x89", "\xE2\x82\xAC", "\xFF", "\xC3", "\xE2\x84\xAA", "k", "s", "\xC5\xBF",
    // Cherokee's small and capital A, which newer Unicode pairs, and a no-break space.
    "\xEA\xAD\xB0", "\xE1\x8E\xA0", "\xC2\xA0"};

const std::string_view kAtoms[] = {"a",           "b",
                                   "ab",          "[ab]",
                                   "[^a]",        ".",
                                   "\\w",         "\\W",
                                   "\\s",         "\\S",
                                   "\\d",         "\\b",
                                   "\\B",         "^",
                                   "$",           "\xC3\xA9",
                                   "k",           "s",
                                   "(a|b)",       "(?:ab|a)",
                                   "[[:alpha:]]", "\\x{e9}",
                                   "\\n",         "\\r",
                                   "(?=a)",       "(?!b)",
                                   "(?<=a)",      "(?<!b)",
                                   "\\A",         "\\z",
                                   "\\Z",         "\\G",
                                   "(?i)a",       "(a)\\1",
                                   "\\K",         "\xE1\x8E\xA0",
                                   "\\x{ab70}",   "(?i)\xEA\xAD\xB0",
                                   "\\p{Ll}",     "\\h",
                                   "\\v",         "a{2}",
                                   "b{,2}",       "\\x61",
                                   "\\(",         "a\\.b",
                                   "[]a]",        "(?i)",
                                   "\\Qa.\\E",    "[0-9]",
                                   "\\d{2}",      "[a-z]+",
                                   "_",           "[^ab]{2}"};

const std::string_view kQuantifiers[] = {"", "", "", "+", "*", "?", "{2}", "{1,3}", "+?"};

std::string RandomPattern(std::mt19937& rng)
{
    std::string pattern;
    for (size_t atoms = 1 + rng() % 4; atoms > 0; --atoms) {
        pattern += kAtoms[rng() % std::size(kAtoms)];
        pattern += kQuantifiers[rng() % std::size(kQuantifiers)];
    }
    if (rng() % 5 == 0) {
        pattern += "|" + std::string(kAtoms[rng() % std::size(kAtoms)]);
    }
    return pattern;
}

std::string RandomText(std::mt19937& rng)
{
    std::string text;
    for (size_t pieces = rng() % 120; pieces > 0; --pieces) {
        text += kTextPieces[rng() % std::size(kTextPieces)];
    }
    return text;
}

TEST(RegexPrefilterRandomTest, PrefilterKeepsEveryRowOfTheEngine)
{
    std::mt19937 rng(20261225);
    int prefiltered = 0;
    int tails = 0;  // patterns whose block scan looks for a tail of them
    for (int round = 0; round < 3000; ++round) {
        const std::string pattern = RandomPattern(rng);
        const RegexOptions options{rng() % 3 == 0, rng() % 4 == 0};
        std::string text;
        for (int texts = 0; texts < 8; ++texts) {
            text += RandomText(rng);
        }
        RegexLimits engine_alone;
        engine_alone.prefilter = RegexPrefilter::kNone;
        RegexError error;
        auto matcher = RegexMatcher::Compile(pattern, options, &error);
        if (!matcher) {
            continue;  // a pattern such as "\\K+" that PCRE2 refuses
        }
        prefiltered += matcher->prefiltered();
        tails += RequiredTail(pattern, options.ignore_case).size() < pattern.size();
        const std::vector<RegexRow> expected = RegexRowsOf(text, pattern, options, engine_alone);
        RegexLimits tiny = {};
        tiny.block_size = 1 + rng() % 9;
        RegexLimits any_literal = {};
        any_literal.min_literal = 1;  // the generated patterns' literals are short
        for (const RegexLimits& limits : {RegexLimits{}, tiny, any_literal}) {
            ASSERT_EQ(RegexRowsOf(text, pattern, options, limits, rng() % 4), expected)
                << "pattern '" << pattern << "' ignore case " << options.ignore_case
                << " whole word " << options.whole_word << " block " << limits.block_size;
        }
    }
    EXPECT_GT(prefiltered, 600);  // the comparison must not be vacuous
    EXPECT_GT(tails, 30);
}

}  // namespace
