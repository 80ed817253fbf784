#include "search/match/RegexSearcher.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "search/match/LineExcerpt.h"
#include "search/match/RegexMatcher.h"
#include "search/source/MemorySource.h"
#include "tests/search/match/EndlessLineSource.h"
#include "tests/search/match/RegexRows.h"
#include "tests/search/source/SourceTesting.h"

using namespace trovex::source;
using namespace trovex::match;

namespace {

using namespace std::string_view_literals;

constexpr size_t kMaxShown = line_excerpt::kMaxShownLine;
constexpr size_t kContext = line_excerpt::kContext;
const std::string kMark(line_excerpt::kCutMark);

struct ReadPlan {
    size_t block_size;
    size_t max_chunk;
};

const ReadPlan kReadPlans[] = {{256 * 1024, 0}, {1, 0}, {7, 3}, {4096, 5}};

struct RowsCase {
    const char* what;
    std::string_view pattern;
    std::string_view input;
    RegexOptions options;
    std::vector<RegexRow> expected;
};

constexpr RegexOptions kPlain{};
constexpr RegexOptions kCaseless{true, false};
constexpr RegexOptions kWord{false, true};

const RowsCase kRowsCases[] = {
    {"classes that hold a newline stay in their line",
     "[^x]+|\\D+",
     "ab1\nx\n\nxyz\n",
     kPlain,
     {{1, 0, "ab1"}, {2, 0, "x"}, {4, 0, "xyz"}}},
    {"dot-all mode stays in its line",
     "(?s)b.+",
     "abc\nb\nbb\n",
     kPlain,
     {{1, 1, "bc"}, {3, 0, "bb"}}},
    {"backtracking that grep's engine limit allows",
     "(.*a){20}",
     "aaaaaaaaaaaaaaaaaaaa!\n",
     kPlain,
     {{1, 0, "aaaaaaaaaaaaaaaaaaaa"}}},
    {"alternation, leftmost first",
     "mutex_(lock|unlock)\\(",
     "mutex_unlock(a); mutex_lock(b);\nmutex_trylock(\n",
     kPlain,
     {{1, 0, "mutex_unlock("}, {1, 17, "mutex_lock("}}},
    {"first alternative wins at a start",
     "ab|abc",
     "abc abcd",
     kPlain,
     {{1, 0, "ab"}, {1, 4, "ab"}}},
    {"classes and counts",
     "[0-9]{3,}",
     "a12 b345 c6789\n00",
     kPlain,
     {{1, 5, "345"}, {1, 10, "6789"}}},
    {"word boundaries",
     "\\bstruct \\w+_ops\\b",
     "struct file_ops x; mystruct a_ops;",
     kPlain,
     {{1, 0, "struct file_ops"}}},
    {"anchors are the line's edges",
     "^a|b$",
     "ab\nab\nba",
     kPlain,
     {{1, 0, "a"}, {1, 1, "b"}, {2, 0, "a"}, {2, 1, "b"}}},
    {"^ matches once per line", "^a", "aaa\n", kPlain, {{1, 0, "a"}}},
    {"a match never crosses a line", "a[^b]*c", "a\nc\naxc", kPlain, {{3, 0, "axc"}}},
    {"white space stops at the newline", "\\s+", "a \t\nb", kPlain, {{1, 1, " \t"}}},
    {"empty matches give no rows", "x*", "axxb\n\nxa", kPlain, {{1, 1, "xx"}, {3, 0, "x"}}},
    {"after an empty match the search moves one character", "x*|b", "b", kPlain, {}},
    {"an empty match leaves a later match", "(?=b)|bc", "abc", kPlain, {}},
    {"dot takes a whole character",
     "a.b",
     "a\xC3\xA9"
     "b a\xE2\x82\xAC"
     "b",
     kPlain,
     {{1, 0,
       "a\xC3\xA9"
       "b"},
      {1, 5,
       "a\xE2\x82\xAC"
       "b"}}},
    {"invalid bytes match nothing but leave the rest",
     "a.?b",
     "a\xFF"
     "b ab\n\xC3(ab",
     kPlain,
     {{1, 4, "ab"}, {2, 2, "ab"}}},
    {"caseless folds Unicode",
     "\xC3\xA9t\xC3\xA9",
     "\xC3\x89T\xC3\x89 \xC3\xA9t\xC3\xA9",
     kCaseless,
     {{1, 0, "\xC3\x89T\xC3\x89"}, {1, 6, "\xC3\xA9t\xC3\xA9"}}},
    {"caseless ASCII",
     "pm_suspend\\w*",
     "PM_SUSPEND_MEM pm_Suspend",
     kCaseless,
     {{1, 0, "PM_SUSPEND_MEM"}, {1, 15, "pm_Suspend"}}},
    {"\\w is ASCII",
     "\\w+",
     "ab\xC3\xA9"
     "cd",
     kPlain,
     {{1, 0, "ab"}, {1, 4, "cd"}}},
    {"carriage return is a byte of its line", "a$", "a\r\na", kPlain, {{2, 0, "a"}}},
    {"a NUL is a byte of its line",
     "foo|bar",
     "foo\0bar\nbar"sv,
     kPlain,
     {{1, 0, "foo"}, {1, 4, "bar"}, {2, 0, "bar"}}},
    {"$ is the line's end, not a NUL's", "o$|x$", "foo\0x"sv, kPlain, {{1, 4, "x"}}},
    {"a match holds a NUL",
     "o.b|\\x00+",
     "o\0b\0\0z"sv,
     kPlain,
     {{1, 0, std::string("o\0b", 3)}, {1, 3, std::string("\0\0", 2)}}},
    {"a NUL is no word character", "foo", "foo\0xfoo\0foo_"sv, kWord, {{1, 0, "foo"}}},
    {"lookbehind sees the line before the start",
     "(?<=a)b",
     "abab b",
     kPlain,
     {{1, 1, "b"}, {1, 3, "b"}}},
    {"\\A and \\z are the line's edges",
     "\\Aa|b\\z",
     "ab\nab",
     kPlain,
     {{1, 0, "a"}, {1, 1, "b"}, {2, 0, "a"}, {2, 1, "b"}}},
    {"whole word",
     "list_add",
     "list_add(x) list_add_tail hlist_add list_add",
     kWord,
     {{1, 0, "list_add"}, {1, 36, "list_add"}}},
    {"whole word retries shorter at the same start", "ab|a", "ab_ a b", kWord, {{1, 4, "a"}}},
    {"whole word retries a shorter repeat", "a+", "aab", kWord, {}},
    {"whole word tries later starts", "\\w+o", "foo_ xo", kWord, {{1, 5, "xo"}}},
    {"whole word asks non-word edges whatever the match ends with",
     "a\\(",
     "a( xa( a(b a(.",
     kWord,
     {{1, 0, "a("}, {1, 11, "a("}}},
    {"whole word: UTF-8 letters are not word characters",
     "caf",
     "caf\xC3\xA9",
     kWord,
     {{1, 0, "caf"}}},
    {"no match", "zzz", "abc\n", kPlain, {}},
    {"empty stream", "a", "", kPlain, {}},
};

TEST(RegexSearcherTest, GivesEveryMatchOfEachLine)
{
    for (const RowsCase& c : kRowsCases) {
        for (const ReadPlan& plan : kReadPlans) {
            for (bool prefilter : {true, false}) {
                RegexLimits limits;
                limits.block_size = plan.block_size;
                limits.prefilter = prefilter ? RegexPrefilter::kEngine : RegexPrefilter::kNone;
                EXPECT_EQ(RegexRowsOf(c.input, c.pattern, c.options, limits, plan.max_chunk),
                          c.expected)
                    << c.what << " (block " << plan.block_size << ", chunk " << plan.max_chunk
                    << ", prefilter " << prefilter << ")";
            }
        }
    }
}

// The rows of the table as grep -o -n -b -P lists them (-a: invalid bytes are text).
std::vector<RegexRow> GrepRows(const RowsCase& c, const std::string& path)
{
    {
        std::ofstream(path, std::ios::binary) << c.input;
    }
    std::string command = "grep -a -o -n -b -P";
    command += c.options.ignore_case ? " -i" : "";
    command += c.options.whole_word ? " -w" : "";
    command += " -e '" + std::string(c.pattern) + "' " + path;
    return PeerRows(command, c.input);
}

TEST(RegexSearcherTest, RowsAreGrepsWherePresent)
{
    if (std::system("grep -P '' /dev/null >/dev/null 2>&1; test $? -le 1") != 0) {
        GTEST_SKIP() << "no grep with -P";
    }
    // Named for this process: test runs of several build trees may share the temporary folder.
    const std::string path =
        ::testing::TempDir() + "regex_rows_grep." + std::to_string(getpid()) + ".txt";
    for (const RowsCase& c : kRowsCases) {
        if (c.pattern.find('\'') == std::string_view::npos) {
            EXPECT_EQ(GrepRows(c, path), c.expected) << c.what;
        }
    }
    std::remove(path.c_str());
}

// A line is matched in calls that each try a slice of its starts, so that a stop never waits for a
// whole line; that gives one call's rows only where one call would try every start. A pattern
// that starts only at the line's start (a leading .*, ^) or where a call starts (\G) must be
// matched whole: a call from mid-line would try a start the whole line's call never tries (seen
// as rows mid-line after an invalid byte, when a slow machine cut the slices small).
TEST(RegexSearcherTest, PatternsThatStartOnlyAtTheLineStartAreMatchedInOneCall)
{
    const struct {
        std::string_view pattern;
        bool sliceable;
    } cases[] = {
        {"x[0-9]", true},   {"[0-9]+b", true}, {"a|.*b", true},  {".*[0-9]b*\\S?", false},
        {"(?s).*x", false}, {"^ab", false},    {"\\Gab", false}, {"(?:.*a|.*b)", false},
    };
    for (const auto& c : cases) {
        RegexError error;
        const auto matcher = RegexMatcher::Compile(c.pattern, kPlain, &error);
        ASSERT_TRUE(matcher) << c.pattern;
        EXPECT_EQ(matcher->sliceable(), c.sliceable) << c.pattern;
    }
}

TEST(RegexSearcherTest, ReportsAnInvalidPatternWithItsOffset)
{
    struct BadCase {
        std::string_view pattern;
        RegexOptions options;
        size_t offset;
        std::string_view message_part;
    };
    const BadCase cases[] = {
        {"mutex_(lock", kPlain, 11, "missing closing parenthesis"},
        {"a)(b", kWord, 1, "unmatched closing parenthesis"},
        {"[a-", kPlain, 3, "missing terminating ]"},
        {"a{2,1}", kPlain, 5, "out of order"},
        {"\\", kPlain, 1, "\\ at end of pattern"},
        {"ab\xFF", kPlain, 2, "UTF-8 error"},
    };
    for (const BadCase& c : cases) {
        RegexError error;
        EXPECT_EQ(RegexMatcher::Compile(c.pattern, c.options, &error), nullptr) << c.pattern;
        EXPECT_EQ(error.offset, c.offset) << c.pattern;
        EXPECT_NE(error.message.find(c.message_part), std::string::npos)
            << c.pattern << ": " << error.message;
    }
    // Forms the whole-word wrapping must not break: an open \Q and a trailing comment.
    EXPECT_EQ(RegexRowsOf("a.b a.bc", "\\Qa.b", kWord), (std::vector<RegexRow>{{1, 0, "a.b"}}));
    EXPECT_EQ(RegexRowsOf("ab abc", "(?x) ab # two letters", kWord),
              (std::vector<RegexRow>{{1, 0, "ab"}}));
}

TEST(RegexSearcherTest, CountsALineThatHitsTheEngineLimitAndGivesItNoRows)
{
    // The prefilter lets the long line through: a+$ matches its end.
    const std::string runaway = "aaaa\n" + std::string(5000, 'a') + "!a\nxa\n";
    for (bool prefilter : {true, false}) {
        RegexLimits limits;
        limits.prefilter = prefilter ? RegexPrefilter::kEngine : RegexPrefilter::kNone;
        limits.count_lines = true;
        MatchCounters counters;
        EXPECT_EQ(RegexRowsOf(runaway, "(a+)+$", kPlain, limits, 0, &counters),
                  (std::vector<RegexRow>{{1, 0, "aaaa"}, {3, 1, "a"}}));
        EXPECT_EQ(counters.lines_too_complex, 1u);
        EXPECT_EQ(counters.lines, 3u);
    }
}

TEST(RegexSearcherTest, CountsALongLineOverItsEngineTimeAsTooComplex)
{
    // Each start costs 20,000 steps, the whole line some seconds; then a short line that matches.
    const std::string text = std::string((1u << 20) + 4096, 'a') + "\nab\n";
    RegexLimits limits;
    limits.line_budget_ms = 20;
    MatchCounters counters;
    EXPECT_EQ(RegexRowsOf(text, "(?:a{1000}){20}b|^ab", kPlain, limits, 0, &counters),
              (std::vector<RegexRow>{{2, 0, "ab"}}));
    EXPECT_EQ(counters.lines_too_complex, 1u);
}

TEST(RegexSearcherTest, CountsTheLinesLeftToTheEngine)
{
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        text += i % 100 == 0 ? "mutex_lock(x);\n" : "nothing here\n";
    }
    text += "caf\xE9 mutex_lock(\n";  // not UTF-8: the engine takes it without a prefilter
    RegexLimits limits;
    limits.count_lines = true;
    MatchCounters counters;
    EXPECT_EQ(RegexRowsOf(text, "mutex_(lock|unlock)\\(", kPlain, limits, 0, &counters).size(),
              11u);
    EXPECT_EQ(counters.lines, 1001u);
    EXPECT_EQ(counters.lines_matched, 11u);
}

// Every required literal must be in a line the engine sees: lines holding only one of them are
// leapt over, whichever comes first and however far apart they lie, also across reads.
TEST(RegexSearcherTest, LinesMissingARequiredLiteralAreLeptOver)
{
    std::string text = "struct a_ops x\nstruct nothing\nonly b_ops\n_ops struct q_ops\n";
    for (int i = 0; i < 300; ++i) {
        text += i % 2 == 0 ? "struct s;\n" : "int n_ops;\n";
    }
    text += "struct x\n_ops\nstruct  y_opsz\nstruct z_ops";
    const std::vector<RegexRow> expected = {
        {1, 0, "struct a_ops"}, {4, 5, "struct q_ops"}, {308, 0, "struct z_ops"}};
    const char* pattern = "\\bstruct \\w+_ops\\b";
    RegexLimits engine_alone;
    engine_alone.prefilter = RegexPrefilter::kNone;
    ASSERT_EQ(RegexRowsOf(text, pattern, kPlain, engine_alone), expected);
    for (size_t block_size : {size_t{16}, size_t{100}, LiteralSearcher::kDefaultBlockSize}) {
        RegexLimits limits;
        limits.block_size = block_size;
        MatchCounters counters;
        EXPECT_EQ(RegexRowsOf(text, pattern, kPlain, limits, 7, &counters), expected) << block_size;
        // Only the lines with both: 1, 4, 307 and 308.
        EXPECT_EQ(counters.lines_matched, 4u) << block_size;
    }
}

// A line longer than a shown line but matched whole: its rows are excerpts, as the literal
// searcher gives them.
TEST(RegexSearcherTest, ShowsALongLineAsExcerpts)
{
    std::string line(kMaxShown + 1, 'x');
    line.replace(10, 5, "ab12c");
    line.replace(line.size() - 4, 4, "ab3c");
    RegexError error;
    auto matcher = RegexMatcher::Compile("ab[0-9]+c", kPlain, &error);
    ASSERT_NE(matcher, nullptr);
    auto searcher = matcher->NewSearcher();
    const std::string input = "before\n" + line + "\nab4c";
    MemorySource source(input);
    RegexRowCollector collector;
    ASSERT_TRUE(searcher->Search(source, collector).found);
    ASSERT_EQ(collector.rows, (std::vector<RegexRow>{
                                  {2, 10, "ab12c"}, {2, line.size() - 4, "ab3c"}, {3, 0, "ab4c"}}));
    EXPECT_EQ(collector.texts[0], line.substr(0, 15 + kContext) + kMark);
    EXPECT_EQ(collector.texts[1], kMark + line.substr(line.size() - 4 - kContext));
    EXPECT_EQ(collector.text_columns[1], kMark.size() + kContext);
    EXPECT_EQ(collector.texts[2], "ab4c");
}

// Lines beyond long_line are matched window by window: matches across the windows' seams, right
// after them and at the line's end are all found, with lookbehind and \b seeing across a seam.
TEST(RegexSearcherTest, FindsEveryMatchOfALineMatchedByWindows)
{
    std::string line;
    std::vector<RegexRow> expected;
    for (size_t i = 0; line.size() < 1'500'000; ++i) {
        line += std::string(997 + i % 13, 'y');
        expected.push_back({1, line.size() + 1, "ab" + std::string(i % 300, 'b') + "c"});
        line += "xa" + expected.back().match.substr(1) + "-";
    }
    const std::string input = line + "\nxabc\n";
    expected.push_back({2, 1, "abc"});
    RegexLimits limits;
    limits.long_line = kMaxShown + 1;
    for (size_t block : {size_t{4096}, size_t{256 * 1024}}) {
        limits.block_size = block;
        EXPECT_EQ(RegexRowsOf(input, "(?<=x)ab+c\\b", kPlain, limits), expected) << block;
    }
}

// Matches longer than the part of a window past its carry-over: each is cut off by a window's
// end and found whole at the next window's start.
TEST(RegexSearcherTest, FindsMatchesThatAWindowCutsOff)
{
    std::string line;
    std::vector<RegexRow> expected;
    while (line.size() < 1'000'000) {
        const std::string match = "Z" + std::string(40000 + line.size() % 7, 'a');
        expected.push_back({1, line.size(), match});
        line += match;
    }
    RegexLimits limits;
    limits.long_line = kMaxShown + 1;
    limits.block_size = 4096;
    EXPECT_EQ(RegexRowsOf(line + "\nZa", "Za+(?=Z|$)", kPlain, limits), [&] {
        auto rows = expected;
        rows.push_back({2, 0, "Za"});
        return rows;
    }());
}

TEST(RegexSearcherTest, StopsInsideAnEndlessLine)
{
    // The last costs 200,000 steps at each start: a call over a whole window would run for
    // minutes.
    for (std::string_view pattern : {"Za+Z"sv, "(a+)+$"sv, "(?:a{1000}){200}b"sv}) {
        StopToken stop;
        EndlessLineSource source(&stop, 16u << 20);
        RegexError error;
        auto matcher = RegexMatcher::Compile(pattern, kPlain, &error);
        ASSERT_NE(matcher, nullptr);
        auto searcher = matcher->NewSearcher();
        RegexRowCollector collector;
        searcher->Search(source, collector, &stop);
        EXPECT_LT(source.served(), (16u << 20) + (4u << 20)) << pattern;
        EXPECT_EQ(collector.rows.empty(), pattern != "Za+Z") << pattern;
    }
}

TEST(RegexSearcherTest, KeepsTheHitsBeforeAReadErrorAndReturnsIt)
{
    RegexError error;
    auto matcher = RegexMatcher::Compile("ab+", kPlain, &error);
    ASSERT_NE(matcher, nullptr);
    auto searcher = matcher->NewSearcher();
    // The stream breaks inside its second line: what was read of it is searched as a last line.
    FailingSource source("ab\nx abb", ENXIO);
    RegexRowCollector collector;
    const SearchResult result = searcher->Search(source, collector);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.read_error, ENXIO);
    EXPECT_EQ(collector.rows, (std::vector<RegexRow>{{1, 0, "ab"}, {2, 2, "abb"}}));

    MemorySource whole("ab\n");
    RegexRowCollector next;
    EXPECT_EQ(searcher->Search(whole, next).read_error, 0) << "the next stream starts clean";
}

TEST(RegexSearcherTest, StopsWhenTheSinkStopsTheSearch)
{
    RegexError error;
    auto matcher = RegexMatcher::Compile("a", kPlain, &error);
    auto searcher = matcher->NewSearcher();
    MemorySource source("aaa\na\n");
    RegexRowCollector collector;
    collector.max_rows = 2;
    EXPECT_TRUE(searcher->Search(source, collector, &collector.stop).found);
    EXPECT_EQ(collector.rows.size(), 2u);

    MemorySource again("b\nba\n");
    RegexRowCollector next;
    EXPECT_TRUE(searcher->Search(again, next).found);  // reusable: the next stream starts afresh
    EXPECT_EQ(next.rows, (std::vector<RegexRow>{{2, 1, "a"}}));
}

}  // namespace
