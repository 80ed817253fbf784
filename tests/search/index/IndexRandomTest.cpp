// Random trees and random edits between searches, through the index service with its watch: after
// every edit the index must read every file a fresh scan finds hits in. Run as the watch works,
// with its limit lowered to one folder, and with its queue taken as overflowed.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "search/index/IndexService.h"
#include "search/index/QueryPlan.h"
#include "tests/search/index/IndexTesting.h"
#include "tests/search/index/RandomTreeEdits.h"
#include "tests/support/TempTree.h"

namespace {

using trovex::index::IndexService;
using trovex::index::IndexSettings;
using trovex::index::plan_literal;

const char* const kNeedles[] = {"needle", "haystack", "lpha be", "gamma\n"};

enum class Watch { kEvents, kWatchLimit, kOverflow };

class IndexRandomTest : public testing::TestWithParam<Watch> {
  protected:
    TempTree tree_;
    RandomTreeEdits edits_{tree_, 2024};
};

TEST_P(IndexRandomTest, ReadsEveryFileAFreshScanFindsHitsIn)
{
    edits_.Fill();
    std::mt19937& random = edits_.random();
    for (bool skip_filtered : {true, false}) {
        IndexSettings settings;
        IndexService service(settings);
        if (GetParam() == Watch::kWatchLimit)
            service.set_watch_limit(1);
        service.SearchEnded(tree_.root(), skip_filtered);
        service.WaitIdle();
        ASSERT_GT(service.index_bytes(), 0u);
        for (int round = 0; round < 40; ++round) {
            const int edits = 1 + static_cast<int>(random() % 3);
            for (int e = 0; e < edits; ++e)
                edits_.Edit();
            if (GetParam() == Watch::kOverflow)
                service.simulate_overflow();
            const std::string needle = kNeedles[random() % std::size(kNeedles)];
            SearchSetup setup;
            setup.skip_filtered = skip_filtered;
            setup.ignore_case = random() % 2 == 0;
            auto view = service.Prepare(tree_.root(), skip_filtered, plan_literal(needle));
            if (view)
                expect_reads_every_hit_file(*view, scan_groups(needle, tree_.root(), setup),
                                            "round " + std::to_string(round) + " '" + needle + "'");
            if (round % 10 == 9) {
                service.SearchEnded(tree_.root(), skip_filtered);
                service.WaitIdle();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Watches, IndexRandomTest,
                         testing::Values(Watch::kEvents, Watch::kWatchLimit, Watch::kOverflow));

}  // namespace
