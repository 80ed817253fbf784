// Whole searches through the index against fresh scans of the same tree: after random edits, the
// same rows in the same order and the same counts, for literals and regular expressions with each
// option, the skip box on and off, with the watch of a built index and with an index read back
// from the cache by a service just started.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "search/index/IndexBuilder.h"
#include "search/index/IndexService.h"
#include "tests/search/SearchRunner.h"
#include "tests/search/index/RandomTreeEdits.h"
#include "tests/support/TempTree.h"

namespace {

using trovex::index::IndexService;
using trovex::index::IndexSettings;

// What a whole search showed: its rows and the counts of its status line.
struct Outcome {
    std::vector<std::string> rows;
    std::vector<int64_t> counts;  // searched, hits, files with hits, unreadable, skipped, complex
    bool indexed = false;
    bool replayed = false;
};

Outcome search(const std::string& needle, const std::string& root, const SearchSetup& setup)
{
    SearchRunner runner;
    EXPECT_TRUE(runner.Run(needle, root, setup));
    const trovex::run::SearchCounters& c = runner.counters();
    return {runner.Rows(),
            {c.files_searched.load(), c.hits.load(), c.files_with_hits.load(), c.unreadable.load(),
             c.skipped.load(), c.too_complex.load()},
            c.indexed.load(),
            c.replayed.load()};
}

// Twenty files that hold only "needle" in `folder`: with them the index narrows a search.
void add_fillers(TempTree& tree, const std::string& folder)
{
    for (int i = 0; i < 20; ++i)
        tree.file(folder + "/filler" + std::to_string(i) + ".txt", "needle\n");
}

// A first search of `root` through `service`, which builds its index; the set-up it ran with.
SearchSetup build_through(IndexService& service, const std::string& root, bool skip_filtered)
{
    SearchSetup setup;
    setup.skip_filtered = skip_filtered;
    setup.index = &service;
    search("needle", root, setup);
    service.WaitIdle();
    return setup;
}

// Searches `root` for `needle` through `setup`'s index and as a scan: the same rows and counts,
// and `rows` rows. What the search through the index showed.
Outcome expect_as_scan(const std::string& needle, const std::string& root, const SearchSetup& setup,
                       size_t rows, const std::string& context)
{
    SearchSetup scan_setup = setup;
    scan_setup.index = nullptr;
    const Outcome through_index = search(needle, root, setup);
    const Outcome scan = search(needle, root, scan_setup);
    EXPECT_EQ(through_index.rows, scan.rows) << context;
    EXPECT_EQ(through_index.counts, scan.counts) << context;
    EXPECT_EQ(scan.rows.size(), rows) << context;
    return through_index;
}

struct Query {
    const char* needle;
    bool regex = false;
    bool ignore_case = false;
    bool whole_word = false;
};

const Query kQueries[] = {
    {"quokka"},
    {"zebra7", false, true},
    {"Zebra7", false, false, true},
    {"quokka", false, true, true},
    {"needle"},  // in most files: a scan
    {"a quok"},
    {"[Zz]ebra7+", true},
    {"(quokka|zebra7) ", true, true},
    {"QUOKKA.*a", true, true},
    {"zebra77\\b", true, false, true},
    {"x|\\d", true},  // nothing the index can use: a scan
};

// skip box, cache on disk
class IndexedSearchTest : public testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(IndexedSearchTest, ShowsTheRowsAndCountsOfAFreshScanAfterRandomEdits)
{
    const auto [skip_filtered, from_cache] = GetParam();
    TempTree tree;
    TempTree cache;
    RandomTreeEdits edits(tree, skip_filtered ? 7 : 11);
    edits.Fill();
    std::mt19937& random = edits.random();
    IndexSettings settings;
    if (from_cache)
        settings.cache_folder = cache.root();
    auto service = std::make_unique<IndexService>(settings);
    SearchSetup indexed_setup;
    indexed_setup.skip_filtered = skip_filtered;
    indexed_setup.index = service.get();
    search("needle", tree.root(), indexed_setup);  // scans, then builds
    service->WaitIdle();
    ASSERT_GT(service->index_bytes(), 0u);
    int used = 0;
    int replayed = 0;
    constexpr int kRounds = 40;
    for (int round = 0; round < kRounds; ++round) {
        // A round without an edit meets a tree the watch saw unchanged: the walk is replayed.
        const int count = static_cast<int>(random() % 3);
        for (int e = 0; e < count; ++e)
            edits.Edit();
        if (from_cache && round % 8 == 7) {
            // A program started anew: its first search reads the index back from the cache.
            service->WaitIdle();
            service = std::make_unique<IndexService>(settings);
        } else if (random() % 2 == 0) {
            service->WaitIdle();  // else the search meets the rebuild under way
        }
        const Query& query = kQueries[random() % std::size(kQueries)];
        SearchSetup setup;
        setup.skip_filtered = skip_filtered;
        setup.regex = query.regex;
        setup.ignore_case = query.ignore_case;
        setup.whole_word = query.whole_word;
        setup.workers = static_cast<int>(random() % 4);
        const Outcome scan = search(query.needle, tree.root(), setup);
        setup.index = service.get();
        const Outcome through_index = search(query.needle, tree.root(), setup);
        const std::string context = "round " + std::to_string(round) + " '" + query.needle + "'";
        EXPECT_EQ(through_index.rows, scan.rows) << context;
        EXPECT_EQ(through_index.counts, scan.counts) << context;
        EXPECT_FALSE(scan.indexed);
        used += through_index.indexed ? 1 : 0;
        replayed += through_index.replayed ? 1 : 0;
    }
    // Most searches have a plan and an index to read: the comparison above was not all scans.
    EXPECT_GT(used, kRounds / 3);
    if (!from_cache) {
        EXPECT_GT(replayed, 0);
    }
}

// Rule files no watch sees: above the searched folder, and in the git folder of a repository
// inside it. An edit of one between two searches of an unchanged tree still changes the rows.
TEST(IndexedSearchRulesTest, SeesEditsOfRuleFilesOutsideTheWatchedFolders)
{
    TempTree tree;
    tree.dir(".git");
    tree.file(".gitignore", "*.log\n");
    tree.file("sub/a.log", "quokka\n");
    tree.file("sub/b.txt", "quokka\n");
    tree.dir("sub/inner/.git/info");
    tree.file("sub/inner/.git/info/exclude", "*.md\n");
    tree.file("sub/inner/c.md", "quokka\n");
    tree.file("sub/inner/d.txt", "quokka\n");
    add_fillers(tree, "sub");
    const std::string root = tree.path("sub");
    IndexService service(IndexSettings{});
    const SearchSetup setup = build_through(service, root, true);
    EXPECT_TRUE(expect_as_scan("quokka", root, setup, 4, "as built").replayed);
    tree.file(".gitignore", "");
    expect_as_scan("quokka", root, setup, 6, "the rule above the folder gone");
    service.WaitIdle();
    tree.file("sub/inner/.git/info/exclude", "");
    expect_as_scan("quokka", root, setup, 8, "the repository's own exclude emptied");
}

// A linked worktree keeps its rules in the repository's shared git folder, which its `.git` file
// names through the worktree's own git folder: outside the tree, where no watch sees an edit.
TEST(IndexedSearchRulesTest, SeesEditsOfTheExcludeFileALinkedWorktreeShares)
{
    TempTree tree;
    tree.file("repo/.git/info/exclude", "*.md\n");
    tree.file("repo/.git/worktrees/w/commondir", "../..\n");
    tree.file("w/.git", "gitdir: ../repo/.git/worktrees/w\n");
    tree.file("w/a.md", "quokka\n");
    tree.file("w/b.txt", "quokka\n");
    add_fillers(tree, "w");
    const std::string root = tree.path("w");
    IndexService service(IndexSettings{});
    const SearchSetup setup = build_through(service, root, true);
    for (const auto& [exclude, rows] : {std::pair{"*.md\n", 2u}, {"", 4u}, {"*.txt\n", 2u}}) {
        tree.file("repo/.git/info/exclude", exclude);
        expect_as_scan("quokka", root, setup, rows, exclude);
        service.WaitIdle();
    }
}

// Rule files inside the tree, rewritten in place while no program watched: their folders list as
// they did, so only the rule files' own identities tell the cached walk is out of date.
TEST(IndexedSearchRulesTest, SeesRuleFilesInsideTheTreeEditedWhileNothingWatched)
{
    TempTree tree;
    TempTree cache;
    tree.dir(".git");
    tree.file("sub/.ignore", "");
    tree.file("sub/deeper/.gitignore", "*.md\n");
    for (const char* name : {"sub/a.c", "sub/b.h", "sub/deeper/c.md", "sub/deeper/d.txt"})
        tree.file(name, "quokka\n");
    add_fillers(tree, "sub");
    IndexSettings settings;
    settings.cache_folder = cache.root();
    SearchSetup setup;
    setup.skip_filtered = true;
    struct Edit {
        const char* what;
        const char* rule_file;
        const char* rules;
        size_t rows;  // of the scan after the edit
    };
    const Edit edits[] = {
        {"an empty rule file given a rule", "sub/.ignore", "*.h\n", 4},
        {"a rule file's rule taken back", "sub/deeper/.gitignore", "", 6},
        {"a rule of the same length", "sub/.ignore", "*.c\n", 6},
    };
    for (const Edit& edit : edits) {
        // Long enough after the last change for the cache to vouch for what the build finds.
        std::this_thread::sleep_for(std::chrono::nanoseconds(2 * trovex::index::kClockStepNs));
        {
            IndexService service(settings);
            build_through(service, tree.root(), true);  // and writes its cache
        }
        tree.file(edit.rule_file, edit.rules);
        IndexService restarted(settings);
        setup.index = &restarted;
        EXPECT_TRUE(expect_as_scan("quokka", tree.root(), setup, edit.rows, edit.what).indexed)
            << edit.what;
    }
}

// Edits the watch sees between two searches: those that leave every folder listing as it did (a
// file changed in place, saved through a rename over it, a file made and removed) keep the walk
// replayed, the changed file read again; the others have the folders listed.
TEST(IndexedSearchEditsTest, ReplaysTheWalkWhileTheFoldersListAsTheyDid)
{
    struct Case {
        const char* what;
        std::function<void(TempTree&)> edit;
        bool replayed;
    };
    const Case cases[] = {
        {"in place", [](TempTree& tree) { tree.file("sub/b.txt", "a quokka now\n"); }, true},
        {"renamed over",
         [](TempTree& tree) {
             tree.file("sub/b.new", "quokka again\n");
             std::filesystem::rename(tree.path("sub/b.new"), tree.path("sub/b.txt"));
         },
         true},
        {"made and removed",
         [](TempTree& tree) {
             tree.file("sub/swap.tmp", "quokka\n");
             std::filesystem::remove(tree.path("sub/swap.tmp"));
         },
         true},
        {"a file added", [](TempTree& tree) { tree.file("sub/c.txt", "quokka\n"); }, false},
        {"a rule file made", [](TempTree& tree) { tree.file(".ignore", "*.txt\n"); }, false},
    };
    for (const bool skip_filtered : {false, true}) {
        for (const Case& c : cases) {
            TempTree tree;
            tree.file("a.txt", "quokka one\n");
            tree.file("sub/b.txt", "nothing\n");
            add_fillers(tree, "sub");
            IndexService service(IndexSettings{});
            SearchSetup setup = build_through(service, tree.root(), skip_filtered);
            c.edit(tree);
            const Outcome through_index = search("quokka", tree.root(), setup);
            setup.index = nullptr;
            const Outcome scan = search("quokka", tree.root(), setup);
            const std::string context = std::string(c.what) + (skip_filtered ? ", skip" : "");
            EXPECT_EQ(through_index.rows, scan.rows) << context;
            EXPECT_EQ(through_index.counts, scan.counts) << context;
            EXPECT_EQ(through_index.replayed, c.replayed) << context;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SkipBoxAndCache, IndexedSearchTest,
                         testing::Combine(testing::Bool(), testing::Bool()));

}  // namespace
