// The looks at the disk against an index's record, made from several threads at once on a tree
// of many folders: a folder changed anywhere in the walk's order is found, by whichever thread
// looks at it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "search/index/IndexBuilder.h"
#include "search/index/RecordLooks.h"
#include "tests/support/TempTree.h"

namespace {

using trovex::index::folders_as_recorded;

// Enough folders for each of a few threads to take a part.
constexpr int kFolders = 1600;

TEST(RecordLooksTest, FindsAChangedFolderWhicheverThreadLooksAtIt)
{
    TempTree tree;
    for (int i = 0; i < kFolders; ++i) {
        char name[32];
        snprintf(name, sizeof name, "d%04d/f.c", i);
        tree.file(name, "x\n");
    }
    for (const char* changed : {"", "d0000", "d0801", "d1599"}) {
        trovex::index::BuildOptions options;  // the index of the tree as it is now
        options.root = tree.root();
        std::atomic<bool> running{true};
        std::string why_not;
        std::unique_ptr<trovex::index::TreeIndex> index =
            trovex::index::build_index(options, running, &why_not);
        ASSERT_TRUE(index) << why_not;
        for (const int threads : {1, 3})
            EXPECT_TRUE(folders_as_recorded(*index, threads)) << threads;
        tree.file(std::string(changed) + (changed[0] != '\0' ? "/" : "") + "added.c", "y\n");
        for (const int threads : {1, 3})
            EXPECT_FALSE(folders_as_recorded(*index, threads)) << changed << " " << threads;
    }
}

}  // namespace
