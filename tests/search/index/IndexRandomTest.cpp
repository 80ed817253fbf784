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
#include "tests/support/TempTree.h"

namespace {

namespace fs = std::filesystem;
using trovex::index::IndexService;
using trovex::index::IndexSettings;
using trovex::index::plan_literal;

const char* const kWords[] = {"alpha",    "beta", "gamma", "delta", "Needle", "needle",
                              "haystack", "x",    "\n",    "\n",    " ",      " "};
const char* const kNeedles[] = {"needle", "haystack", "lpha be", "gamma\n"};

enum class Watch { kEvents, kWatchLimit, kOverflow };

class IndexRandomTest : public testing::TestWithParam<Watch> {
  protected:
    std::string Words(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += kWords[random_() % std::size(kWords)];
        return text;
    }
    std::vector<std::string> Files(bool folders)
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(tree_.root())) {
            if (entry.is_directory() == folders)
                found.push_back(fs::relative(entry.path(), tree_.root()).string());
        }
        return found;
    }
    std::string Pick(const std::vector<std::string>& from) { return from[random_() % from.size()]; }
    std::string NewName(const char* suffix)
    {
        std::vector<std::string> folders = Files(true);
        folders.push_back("");
        const std::string folder = Pick(folders);
        return (folder.empty() ? "" : folder + "/") + "n" + std::to_string(serial_++) + suffix;
    }
    void Edit();

    std::mt19937 random_{2024};
    int serial_ = 0;
    TempTree tree_;
};

void IndexRandomTest::Edit()
{
    const std::vector<std::string> files = Files(false);
    const std::vector<std::string> folders = Files(true);
    const int kind = static_cast<int>(random_() % 9);
    if (files.empty() || kind == 0) {
        tree_.file(NewName(".c"), Words(40));
    } else if (kind == 1) {
        std::ofstream(tree_.path(Pick(files)), std::ios::app) << Words(10);
    } else if (kind == 2) {
        truncate(tree_.path(Pick(files)).c_str(), static_cast<off_t>(random_() % 20));
    } else if (kind == 3) {
        fs::remove(tree_.path(Pick(files)));
    } else if (kind == 4) {
        fs::rename(tree_.path(Pick(files)), tree_.path(NewName(".h")));
    } else if (kind == 5 && !folders.empty()) {
        const std::string from = Pick(folders);
        const std::string to = NewName("");
        if (to.rfind(from + "/", 0) != 0)
            fs::rename(tree_.path(from), tree_.path(to));
    } else if (kind == 6) {
        tree_.dir(NewName(""));
        tree_.file(NewName(".c"), Words(30));
    } else if (kind == 7) {
        const char* rules[] = {"*.h\n", "n1*\n", "", "!*.c\n*\n", "sub/\n"};
        tree_.file(random_() % 2 ? ".gitignore"
                                 : Pick(folders.empty() ? std::vector<std::string>{"."} : folders) +
                                       "/.ignore",
                   rules[random_() % std::size(rules)]);
    } else {
        tree_.file(Pick(files), std::string("\0", 1) + Words(10));  // now binary
    }
}

TEST_P(IndexRandomTest, ReadsEveryFileAFreshScanFindsHitsIn)
{
    for (int i = 0; i < 25; ++i)
        tree_.file(NewName(i % 3 ? ".c" : ".h"), Words(60));
    for (int i = 0; i < 3; ++i)
        tree_.dir("sub" + std::to_string(i));
    for (int i = 0; i < 10; ++i)
        tree_.file("sub" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".c", Words(60));
    for (bool skip_filtered : {true, false}) {
        IndexSettings settings;
        IndexService service(settings);
        if (GetParam() == Watch::kWatchLimit)
            service.set_watch_limit(1);
        service.SearchEnded(tree_.root(), skip_filtered);
        service.WaitIdle();
        ASSERT_GT(service.index_bytes(), 0u);
        for (int round = 0; round < 40; ++round) {
            const int edits = 1 + static_cast<int>(random_() % 3);
            for (int e = 0; e < edits; ++e)
                Edit();
            if (GetParam() == Watch::kOverflow)
                service.simulate_overflow();
            const std::string needle = kNeedles[random_() % std::size(kNeedles)];
            SearchSetup setup;
            setup.skip_filtered = skip_filtered;
            setup.ignore_case = random_() % 2 == 0;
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
