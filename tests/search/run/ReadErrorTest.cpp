// A whole search that meets files whose reading fails: each keeps the rows of the hits before the
// failure and is counted unreadable, not searched, whoever scans it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "search/match/LiteralMatcher.h"
#include "search/run/OrderedDelivery.h"
#include "search/run/SearchCounters.h"
#include "search/run/SearchJob.h"
#include "search/run/SearchPool.h"
#include "search/walk/ExtensionFilter.h"
#include "tests/search/run/MemoryReport.h"
#include "tests/search/source/SourceTesting.h"
#include "tests/support/TempTree.h"

using namespace trovex::match;
using namespace trovex::walk;
using namespace trovex::run;

namespace {

constexpr uint64_t kBreakAt = 100000;

// Searches as `inner` does, with every stream broken at kBreakAt: a file longer than that fails
// there, a shorter one is read whole. The search's files are read as they always are, through
// the pool and the scanner; only their bytes past the break never arrive.
class BreakingSearcher : public FileSearcher {
  public:
    explicit BreakingSearcher(std::unique_ptr<FileSearcher> inner) : inner_(std::move(inner)) {}
    SearchResult Search(trovex::source::ByteSource& src, HitSink& sink,
                        const StopToken* stop) override
    {
        FailsAtOffset broken(src, kBreakAt, ENXIO);
        return inner_->Search(broken, sink, stop);
    }

  private:
    std::unique_ptr<FileSearcher> inner_;
};

class BreakingMatcher : public Matcher {
  public:
    std::unique_ptr<FileSearcher> NewSearcher() const override
    {
        return std::make_unique<BreakingSearcher>(inner_.NewSearcher());
    }

  private:
    LiteralMatcher inner_{"needle", false};
};

struct Outcome {
    std::vector<std::string> rows;
    int64_t searched;
    int64_t unreadable;
};

Outcome Search(const std::string& start, int workers)
{
    MemoryReport report;
    SearchCounters counters;
    SearchJob::Limits limits;
    limits.workers = workers;
    SearchJob job(start, true, ExtensionFilter(), std::make_unique<BreakingMatcher>(), report,
                  counters, nullptr, limits);
    SearchPool pool(job);
    std::unique_ptr<WalkFolder> root = pool.Begin();
    EXPECT_NE(root, nullptr);
    if (root) {
        pool.Start();
        OrderedDelivery delivery(pool, job);
        delivery.Run(root.get());
    }
    pool.Finish();
    return {report.rows(), counters.files_searched.load(), counters.unreadable.load()};
}

// The hit rows under the file row `path`, or none when it has no row.
size_t HitRowsOf(const std::vector<std::string>& rows, const std::string& path)
{
    auto file = std::find(rows.begin(), rows.end(), path);
    if (file == rows.end())
        return 0;
    auto next =
        std::find_if(file + 1, rows.end(), [](const std::string& r) { return r[0] != '\t'; });
    return static_cast<size_t>(next - file - 1);
}

TEST(ReadErrorTest, AFileThatFailsPartWayKeepsItsRowsAndCountsAsUnreadable)
{
    TempTree tree;
    std::string broken;  // two hits before the break, two after it
    for (int line = 0; broken.size() < 2 * kBreakAt; ++line)
        broken += line % 2000 == 0 ? "a needle\n" : "nothing much here to find\n";
    const size_t second = broken.find("needle", broken.find("needle") + 1);
    ASSERT_LT(second, kBreakAt);
    ASSERT_GT(broken.find("needle", second + 1), kBreakAt);
    const std::string big = tree.file("tree/a/big.c", broken);
    const std::string whole = tree.file("tree/a/small.c", "needle\nand needle\n");
    const std::string other = tree.file("tree/b/other.c", "one needle\n");
    // A real file that opens and fails at its first read: this process's memory at offset 0.
    tree.link("tree/b/mem.c", "/proc/self/mem");
    for (int workers : {0, 1, 4}) {
        const Outcome outcome = Search(tree.path("tree"), workers);
        EXPECT_EQ(HitRowsOf(outcome.rows, big), 2u) << workers << " workers: the hits before it";
        EXPECT_EQ(HitRowsOf(outcome.rows, whole), 2u) << workers << " workers";
        EXPECT_EQ(HitRowsOf(outcome.rows, other), 1u) << workers << " workers";
        EXPECT_EQ(outcome.rows.size(), 3u + 5u) << workers << " workers";
        EXPECT_EQ(outcome.searched, 2) << workers << " workers: the files read to their end";
        EXPECT_EQ(outcome.unreadable, 2) << workers << " workers: the broken file and mem.c";
    }
}

}  // namespace
