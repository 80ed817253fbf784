// The walk, the pool and the delivery on their own, reporting to a report kept in memory: no
// window, no kit loop. The rows, their order, the look-ahead cap, a cancel, a full list and a
// file still being scanned when its turn comes.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "search/match/LiteralMatcher.h"
#include "search/run/OrderedDelivery.h"
#include "search/run/SearchCounters.h"
#include "search/run/SearchJob.h"
#include "search/run/SearchPool.h"
#include "search/walk/ExtensionFilter.h"
#include "tests/search/run/MemoryReport.h"
#include "tests/support/TempTree.h"

using namespace trovex::match;
using namespace trovex::walk;
using namespace trovex::run;

namespace {

struct RunOptions {
    int workers = 0;
    size_t ahead_cap = 0;  // 0: the default
    const std::atomic<bool>* keep_going = nullptr;
};

class DeliveryTest : public testing::Test {
  protected:
    void SetUp() override
    {
        // Folders of small files, most with hits on several lines, one folder nested deeper.
        // Far more hits than the look-ahead cap below holds.
        const std::string filler(200, '-');
        for (int d = 0; d < 24; ++d) {
            const std::string folder = "tree/d" + std::to_string(d) + (d % 4 == 0 ? "/deeper" : "");
            for (int f = 0; f < 20; ++f) {
                std::string text;
                for (int line = 0; line < 30; ++line)
                    text += (line + f) % 3 == 0
                                ? "a needle on line " + std::to_string(line) + filler + "\n"
                                : "nothing here\n";
                tree_.file(folder + "/f" + std::to_string(f) + ".c",
                           f % 5 == 4 ? "no hit\n" : text);
            }
        }
    }

    // Runs one search of `start` to its end on this thread, as the search thread does.
    std::vector<std::string> Search(const std::string& start, MemoryReport& report,
                                    const RunOptions& run, bool* truncated = nullptr)
    {
        SearchCounters counters;
        SearchJob::Limits limits;
        limits.workers = run.workers;
        if (run.ahead_cap > 0)
            limits.ahead_cap = run.ahead_cap;
        SearchJob job(start, true, ExtensionFilter(),
                      std::make_unique<LiteralMatcher>("needle", false), report, counters,
                      run.keep_going, limits);
        SearchPool pool(job);
        pool_ = &pool;
        std::unique_ptr<WalkFolder> root = pool.Begin();
        EXPECT_NE(root, nullptr);
        bool full = false;
        if (root) {
            pool.Start();
            OrderedDelivery delivery(pool, job);
            full = delivery.Run(root.get());
        }
        pool.Finish();
        pool_ = nullptr;
        if (truncated != nullptr)
            *truncated = full;
        return report.rows();
    }

    std::vector<std::string> Clean(const std::string& start)
    {
        MemoryReport report;
        return Search(start, report, {});
    }

    TempTree tree_;
    SearchPool* pool_ = nullptr;  // the running search's, while Search runs
};

TEST_F(DeliveryTest, EveryNumberOfWorkersGivesTheRowsOfTheSearchThreadAlone)
{
    const std::vector<std::string> alone = Clean(tree_.path("tree"));
    ASSERT_EQ(alone.size(), 24u * 16 * 11) << "16 files with 10 hits in each folder";
    EXPECT_EQ(alone[1].substr(0, 3), "\t1 ") << "the first row after a file row is its first hit";
    EXPECT_NE(alone[1].find("[needle]"), std::string::npos) << "the mark covers the hit";
    for (int workers : {1, 3, 8}) {
        MemoryReport report;
        EXPECT_EQ(Search(tree_.path("tree"), report, {workers}), alone) << workers << " workers";
    }
}

TEST_F(DeliveryTest, WorkersHoldNoMoreThanTheLookAheadCapAheadOfTheRows)
{
    const std::vector<std::string> alone = Clean(tree_.path("tree"));
    constexpr size_t kCap = 64 * 1024;
    constexpr int kWorkers = 4;
    MemoryReport report;
    size_t most_held = 0;
    bool waited = false;
    report.on_row = [&] {
        most_held = std::max(most_held, pool_->HeldAhead());
        if (waited)
            return;
        // The first row waits until the workers have run up against the cap, and a while
        // longer, so that a cap that held nothing back would show.
        waited = true;
        for (int i = 0; i < 2000 && pool_->HeldAhead() < kCap; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        most_held = std::max(most_held, pool_->HeldAhead());
    };
    EXPECT_EQ(Search(tree_.path("tree"), report, {kWorkers, kCap}), alone);
    EXPECT_GE(most_held, kCap) << "the tree holds far more than the cap";
    // Each worker may pass the cap by what one hit or one listing adds before it looks again.
    EXPECT_LE(most_held, kCap + kWorkers * 32 * 1024);
}

TEST_F(DeliveryTest, ACancelEndsTheSearchInTheFileInHandWithTheRowsSoFar)
{
    const std::vector<std::string> alone = Clean(tree_.path("tree"));
    for (size_t cancel_at : {size_t{1}, size_t{2}, alone.size() / 2}) {
        for (int workers : {0, 4}) {
            std::atomic<bool> keep_going{true};
            MemoryReport report;
            report.on_row = [&] {
                if (report.rows().size() == cancel_at)
                    keep_going = false;  // what "Cancel" does
            };
            const std::vector<std::string> rows =
                Search(tree_.path("tree"), report, {workers, 0, &keep_going});
            // The files before the one in hand keep their rows; what follows the cancel is at
            // most the rest of the file in hand (which loses its row without a hit so far).
            size_t file_start = cancel_at - 1;
            while (alone[file_start][0] == '\t')
                --file_start;
            size_t file_end = cancel_at;
            while (file_end < alone.size() && alone[file_end][0] == '\t')
                ++file_end;
            EXPECT_GE(rows.size(), file_start) << cancel_at << ", " << workers << " workers";
            EXPECT_LE(rows.size(), file_end) << cancel_at << ", " << workers << " workers";
            EXPECT_TRUE(std::equal(rows.begin(), rows.end(), alone.begin()))
                << cancel_at << ", " << workers << " workers";
        }
    }
}

TEST_F(DeliveryTest, AFullListHoldsTheFirstRowsAndSaysSo)
{
    const std::vector<std::string> alone = Clean(tree_.path("tree"));
    for (size_t limit : {size_t{1}, size_t{2}, size_t{11}, alone.size() - 1}) {
        for (int workers : {0, 1, 8}) {
            MemoryReport report(limit);
            bool truncated = false;
            const std::vector<std::string> rows =
                Search(tree_.path("tree"), report, {workers}, &truncated);
            EXPECT_TRUE(truncated) << limit << " rows, " << workers << " workers";
            EXPECT_EQ(rows, std::vector<std::string>(alone.begin(), alone.begin() + limit))
                << limit << " rows, " << workers << " workers";
        }
    }
    MemoryReport roomy(alone.size() + 1);
    bool truncated = true;
    EXPECT_EQ(Search(tree_.path("tree"), roomy, {4}, &truncated), alone);
    EXPECT_FALSE(truncated) << "a list with room to spare is not full";
}

TEST_F(DeliveryTest, AFileStillBeingScannedWhenItsTurnComesShowsWhileScannedAndKeepsItsHits)
{
    // Long enough to read that its turn comes while it is searched, whoever scans it: a hit at
    // its start, another at its end, zeros between (a hole, no disk).
    const std::string big = tree_.file("live/a/big.c", "needle first\n");
    ASSERT_EQ(truncate(big.c_str(), 256 << 20), 0);
    {
        std::ofstream end(big, std::ios::binary | std::ios::app);
        end << "\nneedle last\n";
    }
    tree_.file("live/a/small.c", "one needle\n");
    tree_.file("live/b/other.c", "needle\n");
    const std::vector<std::string> alone = Clean(tree_.path("live"));
    ASSERT_EQ(alone.size(), 7u);
    // Whether the big file is still being read when its turn comes is up to the scheduler: on a
    // loaded machine the search thread may reach it only after a worker finished it. The rows
    // must be right every time; the file must be seen live in one of a few tries.
    constexpr int kTries = 5;
    for (int workers : {0, 2, 8}) {
        bool seen_live = false;
        for (int attempt = 0; attempt < kTries && !seen_live; ++attempt) {
            MemoryReport report;
            EXPECT_EQ(Search(tree_.path("live"), report, {workers}), alone)
                << workers << " workers";
            const std::vector<std::string>& live = report.live_files();
            seen_live = std::find(live.begin(), live.end(), big) != live.end();
        }
        EXPECT_TRUE(seen_live) << workers << " workers";
    }
    const auto at = std::find(alone.begin(), alone.end(), big);
    ASSERT_NE(at, alone.end());
    ASSERT_LT(at + 2, alone.end());
    EXPECT_EQ(at[1], "\t1 [needle] first");
    EXPECT_EQ(at[2], "\t3 [needle] last");
}

}  // namespace
