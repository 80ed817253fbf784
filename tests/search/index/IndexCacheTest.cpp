// The cache on disk: read back it answers as the index it saved; damaged, of another version or
// of a tree changed since, it is ignored or checked file by file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "search/index/IndexBuilder.h"
#include "search/index/IndexCache.h"
#include "search/index/IndexService.h"
#include "search/index/QueryPlan.h"
#include "tests/search/index/IndexTesting.h"
#include "tests/support/TempTree.h"

namespace {

using trovex::index::IndexService;
using trovex::index::IndexSettings;
using trovex::index::load_index;
using trovex::index::plan_literal;
using Verdict = trovex::index::IndexedSearch::Verdict;

class IndexCacheTest : public testing::Test {
  protected:
    void SetUp() override
    {
        tree_.file("a.c", "mutex_lock here\n");
        tree_.file("b.c", "nothing\n");
        tree_.file("sub/c.h", "mutex_lock there\n");
        tree_.link("sub/gone.c", "nowhere.c");  // listed, but no file the index can hold
        // Made long enough before the build for the cache to vouch for their identities.
        std::this_thread::sleep_for(std::chrono::nanoseconds(2 * trovex::index::kClockStepNs));
        settings_.cache_folder = cache_.path("trovex");
        IndexService service(settings_);
        service.SearchEnded(tree_.root(), true);
        service.WaitIdle();
        file_ = trovex::index::cache_file_for(settings_.cache_folder, tree_.root(), true);
    }
    std::string Bytes()
    {
        std::ifstream in(file_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const std::string& bytes) { std::ofstream(file_, std::ios::binary) << bytes; }
    // Searches the tree through `service` and as a scan: the same rows and files searched.
    // Whether the search through `service` replayed the walk.
    bool ExpectAScansRows(IndexService& service, const std::string& context,
                          const std::string& pattern = "mutex_lock")
    {
        SearchSetup setup;
        setup.skip_filtered = true;
        SearchRunner scan;
        EXPECT_TRUE(scan.Run(pattern, tree_.root(), setup));
        setup.index = &service;
        SearchRunner through;
        EXPECT_TRUE(through.Run(pattern, tree_.root(), setup));
        EXPECT_EQ(through.Rows(), scan.Rows()) << context;
        EXPECT_EQ(through.counters().files_searched.load(), scan.counters().files_searched.load())
            << context;
        return through.counters().replayed.load();
    }

    TempTree tree_;
    TempTree cache_;
    IndexSettings settings_;
    std::string file_;
};

TEST_F(IndexCacheTest, AStartReadsTheIndexBackAndChecksEachFile)
{
    IndexService restarted(settings_);
    auto view = restarted.Prepare(tree_.root(), true, plan_literal("mutex_lock"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Check(tree_.path("a.c"), -1, ""), Verdict::kCandidate);
    EXPECT_EQ(view->Check(tree_.path("b.c"), -1, ""), Verdict::kNoMatch);
    // The other mode has no cache of its own yet.
    EXPECT_FALSE(restarted.Prepare(tree_.root(), false, plan_literal("mutex_lock")));
}

TEST_F(IndexCacheTest, ACacheOfAChangedTreeScansWhatChanged)
{
    tree_.file("b.c", "mutex_lock added since\n");
    IndexService restarted(settings_);
    auto view = restarted.Prepare(tree_.root(), true, plan_literal("mutex_lock"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Check(tree_.path("b.c"), -1, ""), Verdict::kScan);
    SearchSetup setup;
    setup.skip_filtered = true;
    expect_reads_every_hit_file(*view, scan_groups("mutex_lock", tree_.root(), setup), "changed");
}

// Whole searches of a program started anew: the first one replays the cached walk, looking at
// each file, and shows a scan's rows and counts. A tree found unchanged leaves the index trusted
// from then on; a change found (a file rewritten in place, candidate or not, or a folder changed,
// which stops the replay) has it rebuilt, so that a later search finds what the change brought.
TEST_F(IndexCacheTest, TheFirstSearchAfterAStartChecksTheCachedWalkAsItReplaysIt)
{
    struct Case {
        const char* what;
        std::function<void()> edit;
        bool replayed;
    };
    const Case cases[] = {
        {"unchanged", [] {}, true},
        {"a candidate rewritten in place",
         [&] { tree_.file("a.c", "mutex_lock here\nrwsem_down too\n"); }, true},
        {"rewritten in place", [&] { tree_.file("b.c", "now a mutex_lock too\n"); }, true},
        {"a file added", [&] { tree_.file("sub/d.c", "mutex_lock new\n"); }, false},
    };
    for (const Case& c : cases) {
        {
            IndexService builder(settings_);  // the cache as of the tree now
            builder.SearchEnded(tree_.root(), true);
            builder.WaitIdle();
        }
        c.edit();
        IndexService restarted(settings_);
        EXPECT_EQ(ExpectAScansRows(restarted, c.what), c.replayed) << c.what;
        restarted.WaitIdle();
        EXPECT_TRUE(restarted.trusted()) << c.what;
        ExpectAScansRows(restarted, c.what, "rwsem_down");
    }
}

// A start reads the cache of the folder searched last and looks at every file before any search:
// an unchanged tree's index is trusted at once, a changed one's is not, and a search through it
// still shows a scan's rows.
TEST_F(IndexCacheTest, APreloadChecksTheCachedIndexBeforeTheFirstSearch)
{
    {
        IndexService preloaded(settings_);
        preloaded.Preload(tree_.root(), true);
        preloaded.WaitIdle();
        EXPECT_TRUE(preloaded.trusted());
    }
    tree_.file("b.c", "mutex_lock since the cache\n");
    IndexService preloaded(settings_);
    preloaded.Preload(tree_.root(), true);
    preloaded.WaitIdle();
    EXPECT_FALSE(preloaded.trusted());
    ExpectAScansRows(preloaded, "changed since the cache");
}

// A file changed within one step of the file system's clock before the build looked at it may be
// changed again in the same step and keep its identity: the cache does not vouch for it, and a
// start looks at it afresh. One changed before that is vouched for as usual.
TEST(IndexCacheClockTest, AFileChangedJustBeforeTheBuildIsLookedAtAfreshAfterAStart)
{
    using trovex::index::kClockStepNs;
    TempTree tree;
    TempTree cache;
    for (int i = 0; i < 20; ++i)  // so that the index narrows the search
        tree.file("filler" + std::to_string(i) + ".c", "nothing\n");
    std::this_thread::sleep_for(std::chrono::nanoseconds(2 * kClockStepNs));
    tree.file("fresh.c", "nothing either\n");
    IndexSettings settings;
    settings.cache_folder = cache.path("trovex");
    for (bool settled : {false, true}) {
        if (settled)
            std::this_thread::sleep_for(std::chrono::nanoseconds(2 * kClockStepNs));
        // Built here and now, as a service's build would, without waiting for its thread.
        trovex::index::BuildOptions options;
        options.root = tree.root();
        options.skip_filtered = true;
        const std::atomic<bool> running{true};
        std::string why_not;
        const auto built = trovex::index::build_index(options, running, &why_not);
        ASSERT_TRUE(built) << why_not;
        struct stat fresh;
        ASSERT_EQ(stat(tree.path("fresh.c").c_str(), &fresh), 0);
        const int64_t fresh_ctime =
            int64_t{fresh.st_ctim.tv_sec} * 1'000'000'000 + fresh.st_ctim.tv_nsec;
        if (!settled && fresh_ctime < built->settled_before_ns)
            GTEST_SKIP() << "the build began more than a clock step after the file was written";
        ASSERT_TRUE(trovex::index::save_index(
            *built, trovex::index::cache_file_for(settings.cache_folder, tree.root(), true)));
        IndexService restarted(settings);
        auto view = restarted.Prepare(tree.root(), true, plan_literal("mutex_lock"));
        ASSERT_TRUE(view);
        EXPECT_EQ(view->Check(tree.path("fresh.c"), -1, ""),
                  settled ? Verdict::kNoMatch : Verdict::kScan);
        EXPECT_EQ(view->Check(tree.path("filler0.c"), -1, ""), Verdict::kNoMatch);
    }
}

TEST_F(IndexCacheTest, ADamagedOrForeignCacheIsIgnored)
{
    const std::string good = Bytes();
    ASSERT_GT(good.size(), 40u);
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x20);
    // A folder's name, handed on before the rest is read: the damage is caught all the same.
    std::string folder_flipped = good;
    const size_t folder_name = good.find("sub", good.find(tree_.root()) + tree_.root().size());
    ASSERT_NE(folder_name, std::string::npos);
    folder_flipped[folder_name] = 'S';
    // The count of files, right after the last folder's name, made far larger than the file: read
    // before the checksum, it must not be allocated for.
    std::string count_flipped = good;
    count_flipped[folder_name + 3 + 7] = '\x7f';
    std::string other_version = good;
    other_version[8] = static_cast<char>(other_version[8] + 1);
    // What a reader is handed while the file is read, before it is known sound.
    std::vector<std::string> handed_on;
    bool index_handed_on = false;
    trovex::index::CacheReading note_folders;
    note_folders.folders_read = [&](const std::vector<std::string>& folders) {
        handed_on = folders;
    };
    note_folders.index_read = [&](const trovex::index::TreeIndex&) { index_handed_on = true; };
    for (const std::string& bad :
         {flipped, folder_flipped, count_flipped, good.substr(0, good.size() - 3), other_version,
          std::string("junk")}) {
        Write(bad);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(load_index(file_, tree_.root(), true, note_folders));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("ignored"), std::string::npos);
    }
    Write(good);
    EXPECT_TRUE(load_index(file_, tree_.root(), true, note_folders));
    EXPECT_EQ(handed_on, (std::vector<std::string>{"", "sub"}));
    EXPECT_TRUE(index_handed_on);
    handed_on.clear();
    index_handed_on = false;
    EXPECT_FALSE(load_index(file_, tree_.path("sub"), true, note_folders));  // another tree's
    EXPECT_TRUE(handed_on.empty());
    EXPECT_FALSE(index_handed_on);
}

}  // namespace
