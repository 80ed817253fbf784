// The watch of an indexed tree, its folders watched at once from several threads and inotify
// instances: whichever instance watches a folder, a change in it is seen, and the limit of
// watches holds across them.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "search/index/TreeWatcher.h"
#include "tests/support/TempTree.h"

namespace {

using trovex::index::TreeWatcher;

// Enough folders for several threads, each of which takes a few hundred.
constexpr int kFolders = 1200;

class TreeWatcherTest : public testing::Test {
  protected:
    void SetUp() override
    {
        folders_.push_back("");
        for (int i = 0; i < kFolders; ++i) {
            char name[32];
            snprintf(name, sizeof name, "d%04d", i);
            tree_.file(std::string(name) + "/f.c", "x\n");
            folders_.push_back(name);
        }
    }

    TempTree tree_;
    std::vector<std::string> folders_;  // "" and d0000 .. d1199
};

TEST_F(TreeWatcherTest, SeesAChangeInEveryFolderWatchedFromManyThreads)
{
    for (const int threads : {1, 3}) {
        std::unique_ptr<TreeWatcher> watcher = TreeWatcher::Open(tree_.root());
        ASSERT_TRUE(watcher);
        watcher->WatchAll(folders_, threads);
        EXPECT_FALSE(watcher->lossy()) << threads;
        EXPECT_EQ(watcher->watches(), folders_.size()) << threads;
        // Folders next to one another go to different instances; the last ones to the last.
        const std::vector<std::string> changed = {"d0000/f.c", "d0001/f.c", "d0002/f.c",
                                                  "d1199/f.c"};
        for (const std::string& file : changed)
            tree_.file(file, "changed\n");
        tree_.file("d0500/new.c", "new\n");
        tree_.file("top.c", "new\n");
        watcher->Drain();
        EXPECT_FALSE(watcher->lossy()) << threads;
        for (const std::string& file : changed)
            EXPECT_EQ(watcher->dirty()->count(file), 1u) << threads << " " << file;
        EXPECT_EQ(watcher->dirty()->count("d0500/new.c"), 1u) << threads;
        EXPECT_EQ(watcher->dirty()->count("top.c"), 1u) << threads;
        EXPECT_EQ(watcher->relisted(), (std::unordered_set<std::string>{"d0500", ""})) << threads;
        std::remove(tree_.path("d0500/new.c").c_str());
        std::remove(tree_.path("top.c").c_str());
    }
}

TEST_F(TreeWatcherTest, KeepsToItsLimitAcrossThreads)
{
    std::unique_ptr<TreeWatcher> watcher = TreeWatcher::Open(tree_.root());
    ASSERT_TRUE(watcher);
    watcher->set_watch_limit(700);
    watcher->WatchAll(folders_, 3);
    EXPECT_TRUE(watcher->lossy());
    EXPECT_EQ(watcher->watches(), 700u);
}

TEST_F(TreeWatcherTest, AFolderThatCannotBeWatchedMakesItLossy)
{
    std::unique_ptr<TreeWatcher> watcher = TreeWatcher::Open(tree_.root());
    ASSERT_TRUE(watcher);
    std::vector<std::string> folders = folders_;
    folders.push_back("gone");
    watcher->WatchAll(folders, 3);
    EXPECT_TRUE(watcher->lossy());
    EXPECT_EQ(watcher->watches(), folders_.size());
}

}  // namespace
