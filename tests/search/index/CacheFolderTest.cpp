// The cache folder keeps the indexes used last within a count and a size, drops the temporary
// files of writes that never ended, and touches nothing it did not name.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "search/index/CacheFolder.h"
#include "search/index/IndexCache.h"
#include "search/index/IndexService.h"
#include "tests/support/TempTree.h"

namespace {

using trovex::index::note_cache_used;
using trovex::index::prune_cache_folder;

class CacheFolderTest : public testing::Test {
  protected:
    // A file of `bytes` bytes last changed `age` seconds ago.
    void Put(const std::string& name, size_t bytes, time_t age)
    {
        folder_.file(name, std::string(bytes, 'x'));
        const timespec at[2] = {{time(nullptr) - age, 0}, {time(nullptr) - age, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, folder_.path(name).c_str(), at, 0), 0);
    }
    std::vector<std::string> Left() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.root()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string Index(int n, const char* mode = "")
    {
        char name[64];
        snprintf(name, sizeof name, "index-%016x%s.bin", n, mode);
        return name;
    }

    TempTree folder_;
};

TEST_F(CacheFolderTest, KeepsTheIndexesUsedLastWithinTheCountAndTheSize)
{
    // Index n was used n hours ago; index 1 is the largest.
    for (int n = 0; n < 6; ++n)
        Put(Index(n, n == 2 ? "-text" : ""), n == 1 ? 5000 : 100, n * 3600);
    Put("notes.txt", 10, 99 * 3600);
    Put("index-notahexnumber0.bin", 10, 99 * 3600);
    struct Case {
        size_t keep;
        uint64_t most_bytes;
        std::vector<std::string> left;
    };
    const std::vector<Case> cases = {
        {10, 1 << 20, {Index(0), Index(1), Index(2, "-text"), Index(3), Index(4), Index(5)}},
        {3, 1 << 20, {Index(0), Index(1), Index(2, "-text")}},
        // Index 1 would take the total past the size: it goes, and every one used before it.
        {10, 1000, {Index(0)}},
        // The one used last stays even alone past the size.
        {10, 10, {Index(0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        for (int n = 0; n < 6; ++n)
            Put(Index(n, n == 2 ? "-text" : ""), n == 1 ? 5000 : 100, n * 3600);
        prune_cache_folder(folder_.root(), c.keep, c.most_bytes);
        std::vector<std::string> left = c.left;
        left.push_back("index-notahexnumber0.bin");
        left.push_back("notes.txt");
        std::sort(left.begin(), left.end());
        EXPECT_EQ(Left(), left);
        for (const std::string& name : Left())
            std::filesystem::remove(folder_.path(name));
        Put("notes.txt", 10, 99 * 3600);
        Put("index-notahexnumber0.bin", 10, 99 * 3600);
    }
}

TEST_F(CacheFolderTest, AnIndexReadBackCountsAsUsedAndOnlyAbandonedWritesGo)
{
    Put(Index(1), 100, 3600);
    Put(Index(2), 100, 2 * 3600);
    Put(Index(3) + ".a1B2c3", 100, 2 * 3600);  // a write that never ended
    Put(Index(4) + ".Z9y8X7", 100, 60);        // a write under way
    note_cache_used(folder_.path(Index(2)));
    prune_cache_folder(folder_.root(), 1, 1 << 20);
    EXPECT_EQ(Left(), (std::vector<std::string>{Index(2), Index(4) + ".Z9y8X7"}));
}

TEST_F(CacheFolderTest, TheServiceKeepsOnlyTheTreesSearchedLast)
{
    trovex::index::IndexSettings settings;
    settings.cache_folder = folder_.path("cache");
    std::vector<std::unique_ptr<TempTree>> trees;
    trovex::index::IndexService service(settings);
    for (int n = 0; n < 10; ++n) {
        trees.push_back(std::make_unique<TempTree>());
        trees.back()->file("a.c", "tree " + std::to_string(n) + "\n");
        service.SearchEnded(trees.back()->root(), true);
        service.WaitIdle();
        // Hours apart, as a file system's clock may give writes this close the same time.
        const std::string saved =
            trovex::index::cache_file_for(settings.cache_folder, trees.back()->root(), true);
        const timespec at[2] = {{time(nullptr) - (10 - n) * 3600, 0},
                                {time(nullptr) - (10 - n) * 3600, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, saved.c_str(), at, 0), 0) << n;
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(settings.cache_folder))
        left.push_back(entry.path().string());
    EXPECT_EQ(left.size(), 8u);
    for (int n = 2; n < 10; ++n) {
        const std::string kept =
            trovex::index::cache_file_for(settings.cache_folder, trees[n]->root(), true);
        EXPECT_NE(std::find(left.begin(), left.end(), kept), left.end()) << n;
    }
}

}  // namespace
