// A NUL is a byte of its line: on generated texts full of NULs, the literal and the regex search
// give the rows `grep -a -o -b -n` and `rg -a -o -b -n` list (line, column, matched bytes), the
// hits after a NUL on their line included.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "search/match/LiteralSearcher.h"
#include "search/source/MemorySource.h"
#include "tests/search/match/RegexRows.h"

using namespace trovex::match;

namespace {

using namespace std::string_view_literals;

// Object files and dumps as a user meets them: runs of NULs between words, a word right after one.
std::string NulText(std::mt19937& rng)
{
    static const std::string_view kPieces[] = {"\0"sv,
                                               "\0\0\0"sv,
                                               "ab",
                                               "b",
                                               "a",
                                               "x",
                                               " ",
                                               "\n",
                                               "inode_init_once",
                                               "\x7f"
                                               "ELF",
                                               "\xC3\xA9"};
    std::string text;
    for (size_t pieces = 40 + rng() % 200; pieces > 0; --pieces) {
        text += kPieces[rng() % std::size(kPieces)];
    }
    return text;
}

std::vector<RegexRow> LiteralRows(std::string_view text, std::string_view needle)
{
    LiteralSearcher searcher(needle, false);
    trovex::source::MemorySource source(text);
    RegexRowCollector collector;
    searcher.Search(source, collector);
    return collector.rows;
}

bool Has(const char* probe)
{
    return std::system(probe) == 0;
}

TEST(NulLinePeerTest, RowsAreGrepsAndRipgrepsWithNulsInTheLines)
{
    const bool grep = Has("grep -P '' /dev/null >/dev/null 2>&1; test $? -le 1");
    const bool rg = Has("rg --version >/dev/null 2>&1");
    if (!grep && !rg) {
        GTEST_SKIP() << "neither grep -P nor rg";
    }
    // Named for this process: test runs of several build trees may share the temporary folder.
    const std::string path =
        ::testing::TempDir() + "nul_line_peers." + std::to_string(getpid()) + ".bin";
    const struct {
        std::string_view search;
        bool regex;
    } searches[] = {
        {"ab", false},
        {"inode_init_once", false},
        {"a.b|b\\x00+a", true},
        {"x[a-z]*|ELF$|\\x00[a-z]", true},
    };
    std::mt19937 rng(25);
    int after_nul = 0;  // rows whose line holds a NUL before the match: the comparison's point
    for (int round = 0; round < 40; ++round) {
        const std::string text = NulText(rng);
        {
            std::ofstream(path, std::ios::binary) << text;
        }
        for (const auto& s : searches) {
            const std::vector<RegexRow> ours =
                s.regex ? RegexRowsOf(text, s.search, {}) : LiteralRows(text, s.search);
            const std::string pattern = " -e '" + std::string(s.search) + "' " + path;
            const std::string what = std::string(s.search) + " in round " + std::to_string(round);
            if (grep) {
                const std::string flags = s.regex ? " -P" : " -F";
                EXPECT_EQ(ours, PeerRows("grep -a -o -b -n" + flags + pattern, text)) << what;
            }
            if (rg) {
                const std::string flags = s.regex ? "" : " -F";
                EXPECT_EQ(ours, PeerRows("rg -a -o -b -n --no-filename" + flags + pattern, text))
                    << what;
            }
            for (const RegexRow& row : ours) {
                const size_t line_start = text.rfind('\n', text.find(row.match)) + 1;
                after_nul += text.find('\0', line_start) < line_start + row.column;
            }
        }
    }
    std::remove(path.c_str());
    EXPECT_GT(after_nul, 100);  // the comparison must not be vacuous
}

}  // namespace
