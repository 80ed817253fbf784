// The search on many workers: the rows and their order are those of a search by the search thread
// alone, whatever the tree; a stop and a full list end every worker.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/search/SearchRunner.h"
#include "tests/support/TempTree.h"

namespace {

// The files of `dir` that hold `needle`, depth first, each folder in the order it lists its
// entries, links to folders not followed: the order the rows must have, found independently of
// the search.
void files_with_hits(const std::string& dir, const std::string& needle,
                     std::vector<std::string>* out)
{
    DIR* listing = opendir(dir.c_str());
    if (listing == nullptr)
        return;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = dir + "/" + name;
        if (entry->d_type == DT_DIR) {
            files_with_hits(path, needle, out);
            continue;
        }
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;  // a link to a folder, which is not followed
        std::ifstream file(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
        if (text.find(needle) != std::string::npos)
            out->push_back(path);
    }
    closedir(listing);
}

std::vector<std::string> file_rows(const std::vector<std::string>& rows)
{
    std::vector<std::string> files;
    for (const std::string& row : rows)
        if (row.empty() || row[0] != '\t')
            files.push_back(row);
    return files;
}

// A chain of folders `depth` deep, each level holding a file with a hit and a leaf folder whose
// listing waits while the chain below it is walked.
void make_deep_chain(TempTree& tree, const std::string& top, int depth)
{
    std::string path = tree.dir(top);
    int dir = open(path.c_str(), O_DIRECTORY);
    ASSERT_GE(dir, 0);
    for (int level = 0; level < depth; ++level) {
        int fd = openat(dir, "f.c", O_WRONLY | O_CREAT, 0600);
        const std::string line = "needle at " + std::to_string(level) + "\n";
        ASSERT_EQ(write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        close(fd);
        ASSERT_EQ(mkdirat(dir, "b", 0700), 0);
        ASSERT_EQ(mkdirat(dir, "d", 0700), 0);
        int leaf = openat(dir, "b", O_DIRECTORY);
        fd = openat(leaf, "g.c", O_WRONLY | O_CREAT, 0600);
        ASSERT_EQ(write(fd, "needle\n", 7), 7);
        close(fd);
        close(leaf);
        int next = openat(dir, "d", O_DIRECTORY);
        close(dir);
        dir = next;
        ASSERT_GE(dir, 0);
    }
    close(dir);
}

class ParallelWalkTest : public testing::Test {
  protected:
    void SetUp() override
    {
        // Many small files, some with hits, spread over nested folders, a few of them empty.
        for (int d = 0; d < 12; ++d) {
            const std::string folder = "small/d" + std::to_string(d) + "/e" + std::to_string(d % 3);
            for (int f = 0; f < 40; ++f) {
                const bool hit = (d * 40 + f) % 7 == 0;
                tree_.file(folder + "/f" + std::to_string(f) + ".c",
                           hit ? "x\nneedle " + std::to_string(f) + "\n" : "nothing\n");
            }
            tree_.dir("small/d" + std::to_string(d) + "/empty");
        }
        // Big files: many blocks each, hits spread through them, one of them holds none.
        std::string big;
        for (int line = 0; line < 120000; ++line)
            big += line % 9000 == 0 ? "a needle in a big file\n" : "filler filler filler\n";
        tree_.file("big/one.c", big);
        tree_.file("big/sub/two.c", big);
        tree_.file("big/none.c", std::string(3 << 20, 'z'));
        // More hits in one file than one batch of rows holds.
        std::string dense;
        for (int i = 0; i < 5000; ++i)
            dense += "needle " + std::to_string(i) + "\n";
        tree_.file("dense/many.c", dense);
        // Links: to a file (searched, under the link's name) and to a folder (not followed).
        tree_.link("links/to-file.c", tree_.path("dense/many.c"));
        tree_.link("links/to-folder", tree_.path("small"));
        tree_.dir("links/empty");
    }

    // Runs the search with `workers` beside the search thread, and the rest of setup_; returns the
    // rows.
    std::vector<std::string> RunWith(int workers, const std::string& start)
    {
        setup_.workers = workers;
        EXPECT_TRUE(runner_.Run("needle", start, setup_));
        return runner_.Rows();
    }

    SearchRunner runner_;
    SearchSetup setup_;
    TempTree tree_;
};

TEST_F(ParallelWalkTest, RowsAreThoseOfTheSearchThreadAloneInTheWalksOrder)
{
    std::vector<std::string> expected_files;
    files_with_hits(tree_.root(), "needle", &expected_files);
    ASSERT_GT(expected_files.size(), 70u);

    const std::vector<std::string> alone = RunWith(0, tree_.root());
    EXPECT_EQ(file_rows(alone), expected_files);
    for (int workers : {1, 3, 8})
        EXPECT_EQ(RunWith(workers, tree_.root()), alone) << workers << " workers";

    // A look-ahead cap far below what the tree holds: workers wait for room, the search thread
    // runs what it reaches itself, and nothing changes in the rows.
    setup_.ahead_cap = 4096;
    for (int workers : {1, 8})
        EXPECT_EQ(RunWith(workers, tree_.root()), alone) << workers << " workers, small cap";
}

TEST_F(ParallelWalkTest, EveryWayOfReadingGivesTheSameRows)
{
    // Workers on tables of their own open each folder themselves; on the shared one, or with the
    // private one refused, they open the same folders and must find the same rows. A deep chain
    // and a small cap keep folders evicted from and reopened into each thread's few.
    make_deep_chain(tree_, "deep", 40);
    setup_.ahead_cap = 8192;
    setenv("TROVEX_READER", "plain", 1);
    const std::vector<std::string> plain = RunWith(0, tree_.root());
    for (const char* reader : {"plain", "private", "refused"}) {
        setenv("TROVEX_READER", reader, 1);
        for (int workers : {1, 8})
            EXPECT_EQ(RunWith(workers, tree_.root()), plain) << reader << ", " << workers;
    }
    unsetenv("TROVEX_READER");
}

TEST_F(ParallelWalkTest, AFileOfDenseHitsShownWhileSearchedKeepsEveryHitInOrder)
{
    // Big enough that its worker is still on it when the search thread gets there, so it shows
    // while searched; the cap then makes the worker wait at every few hits until they are
    // taken.
    std::string dense;
    const std::string filler(400, 'f');
    for (int i = 0; i < 50000; ++i)
        dense += "needle " + std::to_string(i) + "\n" + filler + "\n";
    tree_.file("live/dense.c", dense);
    const std::vector<std::string> alone = RunWith(0, tree_.path("live"));
    ASSERT_EQ(alone.size(), 50001u);
    setup_.ahead_cap = 4096;
    for (int workers : {1, 3})
        EXPECT_EQ(RunWith(workers, tree_.path("live")), alone) << workers << " workers";
}

// A file long enough to be shown while it is searched, whose row takes the list's last place and
// whose only hit comes at its end: its row stays, as that of a file searched before it shows
// does, whichever thread searches it.
TEST_F(ParallelWalkTest, AFileShownWhileSearchedKeepsTheRowThatFilledTheList)
{
    tree_.file("long/p.c", "");
    tree_.file("long/q.c", "");
    // The one the folder lists first holds a hit; the other is hundreds of megabytes of a hole,
    // read back as NULs, and then a hit: far past the wait before a file shows, yet nothing on
    // disk.
    std::vector<std::string> listed;
    files_with_hits(tree_.path("long"), "", &listed);
    ASSERT_EQ(listed.size(), 2u);
    tree_.file(listed[0].substr(tree_.root().size() + 1), "needle\n");
    {
        const int fd = open(listed[1].c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        constexpr off_t kHole = off_t{384} << 20;
        ASSERT_EQ(pwrite(fd, "\nneedle\n", 8, kHole), 8);
        close(fd);
    }
    setup_.row_limit = 3;
    for (int workers : {0, 2}) {
        const std::vector<std::string> rows = RunWith(workers, tree_.path("long"));
        ASSERT_EQ(rows.size(), 3u) << workers << " workers";
        EXPECT_EQ(rows[0], listed[0]);
        EXPECT_EQ(rows[2], listed[1]) << workers << " workers";
        EXPECT_TRUE(runner_.truncated()) << workers << " workers";
    }
}

TEST_F(ParallelWalkTest, AListThatFillsUpHoldsTheRowsOfTheSearchThreadAlone)
{
    // Workers stop scanning once the rows they hold would fill what the list can still take,
    // and only the file the search thread waits for goes on: the rows must not change, nor the
    // search hang, whether the list fills in the first file, among small files, or inside dense
    // ones.
    const size_t all = RunWith(0, tree_.root()).size();
    for (int32_t limit : {1, 2, 3, 40, 300, 5003, 9000}) {
        ASSERT_LT(static_cast<size_t>(limit), all);
        setup_.row_limit = limit;
        const std::vector<std::string> alone = RunWith(0, tree_.root());
        EXPECT_EQ(alone.size(), static_cast<size_t>(limit));
        for (int workers : {1, 3, 8}) {
            EXPECT_EQ(RunWith(workers, tree_.root()), alone) << limit << " rows, " << workers;
            EXPECT_TRUE(runner_.truncated()) << limit << " rows";
        }
    }
    // With a small cap besides, most files wait for room in the middle of their scan.
    setup_.ahead_cap = 4096;
    for (int32_t limit : {40, 5003}) {
        setup_.row_limit = limit;
        const std::vector<std::string> alone = RunWith(0, tree_.root());
        EXPECT_EQ(RunWith(8, tree_.root()), alone) << limit << " rows, small cap";
    }
}

TEST_F(ParallelWalkTest, ATreeDeeperThanTheOpenFileLimitIsSearchedWhole)
{
    constexpr int kDepth = 300;
    make_deep_chain(tree_, "deep", kDepth);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit lowered = saved;
    lowered.rlim_cur = 128;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<std::string> alone = RunWith(0, tree_.path("deep"));
    std::vector<std::string> many = RunWith(8, tree_.path("deep"));
    setrlimit(RLIMIT_NOFILE, &saved);

    std::vector<std::string> expected_files;
    files_with_hits(tree_.path("deep"), "needle", &expected_files);
    EXPECT_EQ(expected_files.size(), 2u * kDepth);
    EXPECT_EQ(file_rows(alone), expected_files);
    EXPECT_EQ(many, alone);
    // TempTree cannot remove what is too deep for one call; take it down first.
    EXPECT_EQ(system(("rm -rf '" + tree_.path("deep") + "'").c_str()), 0);
}

// Sparse files of a terabyte after one hit each: only a working stop ends their reading.
void make_huge_files(TempTree& tree, int count)
{
    for (int i = 0; i < count; ++i) {
        std::string path = tree.file("huge/h" + std::to_string(i) + ".c", "needle\n");
        ASSERT_TRUE(truncate(path.c_str(), 1LL << 40) == 0 ||
                    truncate(path.c_str(), 64LL << 30) == 0);
    }
}

// The descriptors the process holds open, as /proc lists them; with `files_only` those on files
// and folders alone (pipes and event descriptors left out).
int open_descriptors(bool files_only)
{
    DIR* listing = opendir("/proc/self/fd");
    if (listing == nullptr)
        return -1;
    int count = 0;
    while (const dirent* entry = readdir(listing)) {
        if (entry->d_name[0] == '.' || atoi(entry->d_name) == dirfd(listing))
            continue;
        char target[4096];
        const ssize_t length = readlinkat(dirfd(listing), entry->d_name, target, sizeof target - 1);
        count += !files_only || (length > 0 && target[0] == '/');
    }
    closedir(listing);
    return count;
}

TEST_F(ParallelWalkTest, CancelledSearchesCloseEveryFolderTheyOpened)
{
    // Folders listed while every worker is held in a huge file: their other files still wait in
    // the task stack when the cancel comes, and never run.
    for (int d = 0; d < 24; ++d) {
        const std::string folder = "storm/d" + std::to_string(d);
        std::string path = tree_.file(folder + "/huge.c", "needle\n");
        ASSERT_TRUE(truncate(path.c_str(), 1LL << 40) == 0 ||
                    truncate(path.c_str(), 64LL << 30) == 0);
        for (int f = 0; f < 10; ++f)
            tree_.file(folder + "/f" + std::to_string(f) + ".c", "needle\n");
    }
    const std::vector<std::string> clean = RunWith(8, tree_.path("small"));
    const int before = open_descriptors(true);
    ASSERT_GT(before, 0);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit lowered = saved;
    // Room for what a search holds at once, far less than what a leak of every cycle would
    // take.
    lowered.rlim_cur = open_descriptors(false) + 32;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    for (int cycle = 0; cycle < 60; ++cycle) {
        runner_.Start("needle", tree_.path("storm"), setup_);
        ASSERT_TRUE(SearchRunner::WaitUntil([&] { return !runner_.Rows().empty(); }));
        runner_.Cancel();
        ASSERT_TRUE(runner_.Wait()) << "cycle " << cycle;
    }
    EXPECT_EQ(RunWith(8, tree_.path("small")), clean) << "no folder is left unreadable";
    EXPECT_EQ(runner_.counters().unreadable, 0);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(open_descriptors(true), before);
}

TEST_F(ParallelWalkTest, ACancelAndAFullListEndEveryWorker)
{
    make_huge_files(tree_, 12);
    setup_.workers = 8;
    runner_.Start("needle", tree_.path("huge"), setup_);
    ASSERT_TRUE(SearchRunner::WaitUntil([&] { return runner_.Rows().size() >= 2; }));
    EXPECT_GT(runner_.LiveThreads("Trovex Search Worker"), 0);
    runner_.Cancel();
    ASSERT_TRUE(runner_.Wait());
    EXPECT_EQ(runner_.LiveThreads("Trovex Search Worker"), 0)
        << "the pool has joined its workers once the search has ended";
    std::vector<std::string> rows = runner_.Rows();
    ASSERT_EQ(rows.size(), 2u) << "only the live file shows, with its hit";
    EXPECT_EQ(rows[1], "\t   1   needle");

    // The first file's row and hit fill the list while every worker reads a terabyte.
    setup_.row_limit = 2;
    ASSERT_TRUE(runner_.Run("needle", tree_.path("huge"), setup_));
    EXPECT_TRUE(runner_.truncated());
    EXPECT_EQ(runner_.LiveThreads("Trovex Search Worker"), 0);
    rows = runner_.Rows();
    EXPECT_EQ(rows.size(), 2u);
}

}  // namespace
