/*
 * Runs real searches over temporary trees and checks how a SearchRun reports their end. Each test
 * builds a tree and a report, gives the run's counters to a SearchJob and moves that job into
 * Start, so the run has to exist before its job. One test waits for the end and compares the
 * progress, the callback's argument and the rows; the other leaves the stopping to the destructor.
 * The callbacks write plain locals without a lock, so these are read after the run was waited for
 * or destroyed.
 */
#include "search/run/SearchRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "search/match/LiteralMatcher.h"
#include "search/run/SearchJob.h"
#include "search/walk/ExtensionFilter.h"
#include "tests/search/run/MemoryReport.h"
#include "tests/support/TempTree.h"

using namespace trovex::match;
using namespace trovex::walk;
using namespace trovex::run;

namespace {

// How a run ends, by what it is given: the phase its progress shows and what its one end
// callback is told.
TEST(SearchRunTest, EndsOnceWithThePhaseItsSearchCameTo)
{
    TempTree tree;
    for (int f = 0; f < 6; ++f)
        tree.file("d/f" + std::to_string(f) + ".c", "a needle\nnone\nneedle again\n");
    struct Case {
        const char* name;
        std::string start;
        // This limit belongs to the report and is what cuts the search short. The 100 given to
        // Start is a separate number that Progress hands back, even in the case with a limit of 2.
        size_t row_limit;    // 0: none
        bool lowered_token;  // the job's stop token is down before the start
        bool cancel_first;   // Cancel before Start
        SearchProgress::Phase phase;
    };
    const std::string missing = tree.root() + "/no such folder";
    const std::vector<Case> cases = {
        {"whole tree", tree.root(), 0, false, false, SearchProgress::Phase::kDone},
        {"missing folder", missing, 0, false, false, SearchProgress::Phase::kNoFolder},
        {"report full", tree.root(), 2, false, false, SearchProgress::Phase::kTruncated},
        {"token lowered", tree.root(), 0, true, false, SearchProgress::Phase::kCancelled},
        {"cancelled", tree.root(), 0, false, true, SearchProgress::Phase::kCancelled},
    };
    for (const Case& c : cases) {
        MemoryReport report(c.row_limit);
        // The job gets this flag's address, so the flag is declared before the run that takes over
        // the job and is destroyed after it.
        std::atomic<bool> keep_going{!c.lowered_token};
        std::vector<SearchEnd> ends;
        SearchRun run(7, c.start, [&](const SearchEnd& end) { ends.push_back(end); });
        SearchJob::Limits limits;
        limits.workers = 2;
        auto job = std::make_unique<SearchJob>(c.start, true, ExtensionFilter(),
                                               std::make_unique<LiteralMatcher>("needle", false),
                                               report, run.counters(), &keep_going, limits);
        if (c.cancel_first)
            run.Cancel();
        // Start accepts the job even after Cancel; the cancellation shows in the phase, and the
        // end callback still comes once.
        ASSERT_TRUE(run.Start(std::move(job), 100)) << c.name;
        run.Wait();
        run.Wait();  // a second wait returns at once

        const SearchProgress progress = run.Progress();
        EXPECT_EQ(progress.phase, c.phase) << c.name;
        EXPECT_EQ(progress.search, 7) << c.name;
        EXPECT_EQ(progress.row_limit, 100) << c.name;
        ASSERT_EQ(ends.size(), 1u) << c.name;
        EXPECT_EQ(ends[0].search, 7) << c.name;
        EXPECT_EQ(ends[0].truncated, c.phase == SearchProgress::Phase::kTruncated) << c.name;
        EXPECT_EQ(ends[0].opened, c.phase != SearchProgress::Phase::kNoFolder) << c.name;
        if (c.phase == SearchProgress::Phase::kNoFolder) {
            EXPECT_EQ(ends[0].unopened_folder, missing) << c.name;
            EXPECT_EQ(progress.folder, missing) << c.name;
        }
        if (c.phase == SearchProgress::Phase::kDone) {
            // Each of the 6 files has the needle on 2 of its 3 lines, which makes 12 hits; the 18
            // rows are those 12 and 6 more, as many as there are files.
            EXPECT_EQ(progress.files_searched, 6) << c.name;
            EXPECT_EQ(progress.hits, 12) << c.name;
            EXPECT_EQ(report.rows().size(), 18u) << c.name;
        }
    }
}

// A run destroyed while its search goes on stops it and waits: nothing of it is left running.
TEST(SearchRunTest, DestroyedRunStopsAndWaits)
{
    TempTree tree;
    for (int f = 0; f < 200; ++f)
        tree.file("d/f" + std::to_string(f) + ".c", std::string(4096, 'x') + "needle\n");
    MemoryReport report;
    int ends = 0;
    {
        SearchRun run(1, tree.root(), [&](const SearchEnd&) { ++ends; });
        auto job = std::make_unique<SearchJob>(
            tree.root(), true, ExtensionFilter(), std::make_unique<LiteralMatcher>("needle", false),
            report, run.counters(), nullptr, SearchJob::Limits());
        ASSERT_TRUE(run.Start(std::move(job), 0));
    }
    // The count is 1 whether the search was cut short or had already finished when the scope
    // closed.
    EXPECT_EQ(ends, 1);
}

}  // namespace
