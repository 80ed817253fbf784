// Candidate files searched in their candidate blocks only, against the same files searched whole:
// the same hits (lines, columns, text, order) and outcome, with fewer bytes read; and the files
// that are read whole all the same.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "search/index/IndexBuilder.h"
#include "search/index/IndexedSearch.h"
#include "search/index/QueryPlan.h"
#include "search/index/TreeIndex.h"
#include "search/match/AsciiCase.h"
#include "search/match/LiteralMatcher.h"
#include "search/match/RegexMatcher.h"
#include "search/walk/Scanner.h"
#include "tests/support/TempTree.h"

namespace {

using namespace trovex;

struct Row {
    int64_t line;
    std::string text;
    size_t column;
    size_t text_column;
    size_t length;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.line << ":" << row.column << "+" << row.length << " '"
               << row.text.substr(0, 80) << "'";
}

class Rows : public match::HitSink {
  public:
    void OnHit(const match::TextHit& hit) override
    {
        rows.push_back(
            {hit.line_number, std::string(hit.text), hit.column, hit.text_column, hit.length});
    }
    std::vector<Row> rows;
};

// The bytes this thread has read through read and pread so far, a few hundred of them its own
// reads of the count.
uint64_t bytes_read_here()
{
    std::ifstream io("/proc/thread-self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    ADD_FAILURE() << "no rchar in /proc/thread-self/io";
    return 0;
}

struct Scanned {
    std::vector<Row> rows;
    walk::FileScan scan;
    uint64_t bytes = 0;
};

Scanned scan(const std::string& path, match::FileSearcher& searcher, bool skip_binary,
             const walk::TextRanges* ranges)
{
    walk::FileToScan file;
    file.name = path.c_str();
    walk::ScanControl control;
    control.skip_binary = skip_binary;
    control.ranges = ranges;
    Scanned scanned;
    Rows rows;
    const uint64_t before = bytes_read_here();
    scanned.scan = walk::Sleuthex(file, searcher, rows, control);
    scanned.bytes = bytes_read_here() - before;
    scanned.rows = std::move(rows.rows);
    return scanned;
}

// Lines of filler words, some ended by CRLF, about `bytes` of them.
std::string filler(size_t bytes)
{
    static constexpr const char* kWords[] = {"alpha ", "beta ", "gamma\t", "delta "};
    std::string text;
    for (unsigned i = 0; text.size() < bytes; ++i) {
        text += kWords[i % 4];
        if (i % 7 == 6)
            text += i % 3 == 0 ? "\r\n" : "\n";
    }
    return text + "\n";
}

std::string one_long_line(size_t bytes, const std::string& inside)
{
    std::string line = filler(bytes / 2);
    std::erase(line, '\n');
    return line + inside + line.substr(0, bytes / 2) + "\n";
}

struct Query {
    const char* pattern;
    bool regex = false;
    bool ignore_case = false;
    bool whole_word = false;
};

const Query kQueries[] = {
    {"quokka"},
    {"QUOKKA", false, true},
    {"quokka", false, false, true},
    {"quok+a\\b", true},
    {"^.*QUOKKA", true, true},
    {"quokka\\r$", true},
    {"(?<=\\s)quokka", true, false, true},
};

std::unique_ptr<match::Matcher> matcher_for(const Query& query)
{
    if (!query.regex) {
        std::string needle = query.pattern;
        if (query.ignore_case)
            match::ascii_case::LowerInPlace(needle.data());
        return std::make_unique<match::LiteralMatcher>(needle, query.ignore_case, 0,
                                                       query.whole_word);
    }
    match::RegexOptions options;
    options.ignore_case = query.ignore_case;
    options.whole_word = query.whole_word;
    match::RegexLimits limits;
    limits.long_line = match::LiteralSearcher::kMaxShownLine + 1;  // a long line by windows
    match::RegexError error;
    std::unique_ptr<match::Matcher> regex =
        match::RegexMatcher::Compile(query.pattern, options, &error, limits);
    EXPECT_TRUE(regex) << error.message;
    return regex;
}

class CandidateRangesTest : public testing::TestWithParam<bool> {
  protected:
    std::shared_ptr<const index::TreeIndex> Build()
    {
        index::BuildOptions options;
        options.root = tree_.root();
        options.skip_filtered = GetParam();
        std::atomic<bool> running{true};
        std::string why_not;
        std::shared_ptr<const index::TreeIndex> built =
            index::build_index(options, running, &why_not);
        EXPECT_TRUE(built) << why_not;
        return built;
    }
    // The ranges the index gives `name` for `query`; false when it is to be read whole.
    static bool RangesOf(const std::shared_ptr<const index::TreeIndex>& built, const Query& query,
                         const std::string& path, walk::TextRanges* ranges)
    {
        const index::QueryPlan plan = query.regex
                                          ? index::plan_regex(query.pattern, query.ignore_case)
                                          : index::plan_literal(query.pattern);
        const index::IndexedSearch view(built, built->Query(plan), nullptr, false, built->root);
        uint32_t number = 0;
        EXPECT_EQ(view.Check(path, -1, path.c_str(), &number),
                  index::IndexedSearch::Verdict::kCandidate)
            << path;
        return view.CandidateRanges(number, ranges);
    }

    TempTree tree_;
};

TEST_P(CandidateRangesTest, GiveTheHitsOfAWholeSearchReadingOnlyTheCandidateBlocks)
{
    // A hit only in the last line, which has no line end, after a line longer than a row shows.
    tree_.file("last.c",
               filler(20000) + one_long_line(70000, "no hit") + filler(40000) + "gamma quokka");
    // Hits in the first and the last block, one in a long line, one on a CRLF line.
    tree_.file("ends.c", "quokka\r\n" + filler(50000) + one_long_line(80000, " quokka quokka ") +
                             filler(30000) + "delta quokka\r\n" + filler(100));
    // Hits in blocks next to each other, which are read as one range.
    tree_.file("middle.c", filler(40000) + "quokka\n" + filler(15000) + " quokka\r\n" +
                               filler(20000) + "quokka\n" + filler(40000));
    tree_.file("small.c", "quokka\n");  // one block: read whole
    const std::shared_ptr<const index::TreeIndex> built = Build();
    ASSERT_TRUE(built);
    for (const Query& query : kQueries) {
        const std::unique_ptr<match::Matcher> matcher = matcher_for(query);
        ASSERT_TRUE(matcher);
        const std::unique_ptr<match::FileSearcher> searcher = matcher->NewSearcher();
        size_t hits = 0;
        for (const char* name : {"last.c", "ends.c", "middle.c", "small.c"}) {
            const std::string path = tree_.path(name);
            const std::string context = std::string(name) + " '" + query.pattern + "'";
            walk::TextRanges ranges;
            const bool in_ranges = RangesOf(built, query, path, &ranges);
            EXPECT_EQ(in_ranges, name != std::string("small.c")) << context;
            const Scanned whole = scan(path, *searcher, GetParam(), nullptr);
            const Scanned parts = scan(path, *searcher, GetParam(), in_ranges ? &ranges : nullptr);
            hits += whole.rows.size();
            EXPECT_EQ(parts.rows, whole.rows) << context;
            EXPECT_EQ(parts.scan.found, whole.scan.found) << context;
            EXPECT_EQ(parts.scan.read, whole.scan.read) << context;
            EXPECT_EQ(parts.scan.unreadable, whole.scan.unreadable) << context;
            EXPECT_EQ(parts.scan.skipped_as_binary, whole.scan.skipped_as_binary) << context;
            EXPECT_EQ(parts.scan.stamp, whole.scan.stamp) << context;
            if (in_ranges) {
                EXPECT_LT(parts.bytes, whole.bytes) << context;
            }
            if (name == std::string("last.c")) {
                // One block of the file's, at most, the one of the last line.
                EXPECT_LT(parts.bytes, whole.bytes / 4) << context;
            }
        }
        EXPECT_GT(hits, 1u) << query.pattern;
    }
}

TEST_P(CandidateRangesTest, AFileChangedSinceTheIndexReadItIsSearchedWhole)
{
    tree_.file("moved.c", filler(40000) + "quokka\n" + filler(40000));
    const std::shared_ptr<const index::TreeIndex> built = Build();
    ASSERT_TRUE(built);
    const Query& query = kQueries[0];
    walk::TextRanges ranges;
    ASSERT_TRUE(RangesOf(built, query, tree_.path("moved.c"), &ranges));
    // Lines before the hit move it to another block and line; the stamp tells.
    tree_.file("moved.c", filler(30000) + filler(40000) + "quokka\n" + filler(10000));
    const std::unique_ptr<match::Matcher> matcher = matcher_for(query);
    const std::unique_ptr<match::FileSearcher> searcher = matcher->NewSearcher();
    const Scanned whole = scan(tree_.path("moved.c"), *searcher, GetParam(), nullptr);
    const Scanned stale = scan(tree_.path("moved.c"), *searcher, GetParam(), &ranges);
    ASSERT_EQ(whole.rows.size(), 1u);
    EXPECT_EQ(stale.rows, whole.rows);
    EXPECT_GE(stale.bytes, std::filesystem::file_size(tree_.path("moved.c")));
}

TEST_P(CandidateRangesTest, ADecodedFileIsReadWhole)
{
    // UTF-16: the text the blocks cut is not where the file's bytes lie.
    const std::string text = filler(40000) + "quokka\n" + filler(40000);
    std::string wide = "\xFF\xFE";
    for (char c : text) {
        wide.push_back(c);
        wide.push_back('\0');
    }
    tree_.file("wide.c", wide);
    const std::shared_ptr<const index::TreeIndex> built = Build();
    ASSERT_TRUE(built);
    walk::TextRanges ranges;
    EXPECT_FALSE(RangesOf(built, kQueries[0], tree_.path("wide.c"), &ranges));
    EXPECT_TRUE(ranges.ranges.empty());
}

INSTANTIATE_TEST_SUITE_P(SkipBox, CandidateRangesTest, testing::Bool());

}  // namespace
