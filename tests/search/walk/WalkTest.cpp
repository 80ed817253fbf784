// Whole searches over fixture trees: the walk, the filter and the scanner together, through the
// pool and the delivery, the rows kept in memory as the result list shows them.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/search/SearchRunner.h"
#include "tests/support/TempTree.h"

namespace {

// Rows grouped by file: each file row with the hit rows under it, in order.
using Groups = std::map<std::string, std::vector<std::string>>;

Groups group_rows(const std::vector<std::string>& rows)
{
    Groups groups;
    std::string file;
    for (const std::string& row : rows) {
        if (row.empty() || row[0] != '\t') {
            file = row;
            groups[file];
        } else {
            groups[file].push_back(row.substr(1));
        }
    }
    return groups;
}

class WalkTest : public testing::Test {
  protected:
    void SetUp() override
    {
        tree_.file("top.c", "int needle;\n");
        tree_.file("no-hit.c", "nothing here\n");
        tree_.file("sub/inner.h", "x\nNEEDLE twice: needle\n");
        tree_.file("sub/deeper/deep.cpp", "// needle\n");
        tree_.file("sub/notes.txt", "needle in text\n");
        tree_.link("sub-link", tree_.path("sub"));      // a link to a folder: not followed
        tree_.link("top-link.c", tree_.path("top.c"));  // a link to a file: searched
    }

    SearchRunner runner_;
    TempTree tree_;
};

TEST_F(WalkTest, FindsEveryHitDepthFirstAndKeepsOnlyFilesWithHits)
{
    ASSERT_TRUE(runner_.Run("needle", tree_.root()));
    const Groups expected = {
        {tree_.path("top.c"), {"   1   int needle;"}},
        {tree_.path("top-link.c"), {"   1   int needle;"}},
        {tree_.path("sub/inner.h"), {"   2   NEEDLE twice: needle"}},
        {tree_.path("sub/deeper/deep.cpp"), {"   1   // needle"}},
        {tree_.path("sub/notes.txt"), {"   1   needle in text"}},
    };
    std::vector<std::string> rows = runner_.Rows();
    EXPECT_EQ(group_rows(rows), expected);

    // Depth first: the rows of a folder's files stand together.
    std::vector<bool> in_sub;
    for (const std::string& row : rows)
        if (row[0] != '\t')
            in_sub.push_back(row.rfind(tree_.path("sub/"), 0) == 0);
    auto first = std::find(in_sub.begin(), in_sub.end(), true);
    auto last = std::find(in_sub.rbegin(), in_sub.rend(), true).base();
    EXPECT_TRUE(std::all_of(first, last, [](bool b) { return b; }));
}

TEST_F(WalkTest, HonoursTheOptions)
{
    SearchSetup icase;
    icase.ignore_case = true;
    ASSERT_TRUE(runner_.Run("NEEDLE", tree_.root(), icase));
    EXPECT_EQ(
        group_rows(runner_.Rows())[tree_.path("sub/inner.h")],
        (std::vector<std::string>{"   2   NEEDLE twice: needle", "   2   NEEDLE twice: needle"}));

    SearchSetup flat;
    flat.subdirectories = false;
    ASSERT_TRUE(runner_.Run("needle", tree_.root(), flat));
    Groups groups = group_rows(runner_.Rows());
    EXPECT_EQ(groups.size(), 2u) << "only top.c and top-link.c lie in the start folder";
    EXPECT_TRUE(groups.count(tree_.path("top.c")));

    SearchSetup scoped;
    scoped.limit_scope = true;
    scoped.extensions = "*.h, *.cpp";
    ASSERT_TRUE(runner_.Run("needle", tree_.root(), scoped));
    groups = group_rows(runner_.Rows());
    EXPECT_EQ(groups.size(), 2u);
    EXPECT_TRUE(groups.count(tree_.path("sub/inner.h")));
    EXPECT_TRUE(groups.count(tree_.path("sub/deeper/deep.cpp")));

    tree_.file(".hidden/in.c", "needle\n");
    tree_.file("binary.c", std::string("needle\0", 7));
    SearchSetup skipping;
    skipping.skip_filtered = true;
    ASSERT_TRUE(runner_.Run("needle", tree_.root(), skipping));
    groups = group_rows(runner_.Rows());
    EXPECT_EQ(groups.size(), 5u) << "the rows of the first search, and only those";
    EXPECT_FALSE(groups.count(tree_.path("binary.c")));
    EXPECT_EQ(runner_.counters().skipped, 2) << "the hidden folder and the binary file";
    ASSERT_TRUE(runner_.Run("needle", tree_.root()));
    EXPECT_EQ(group_rows(runner_.Rows()).size(), 7u);
    EXPECT_EQ(runner_.counters().skipped, 0);
}

TEST_F(WalkTest, AStartThatIsNoFolderEndsAtOnceWithoutRows)
{
    for (const std::string& start : {std::string(), tree_.path("missing"), tree_.path("top.c")}) {
        ASSERT_TRUE(runner_.Run("needle", start)) << "'" << start << "'";
        EXPECT_TRUE(runner_.Rows().empty());
        EXPECT_FALSE(runner_.opened());
    }
}

TEST_F(WalkTest, AFullListEndsTheSearchAndSaysSo)
{
    for (int i = 0; i < 20; ++i)
        tree_.file("many/f" + std::to_string(i) + ".c", "needle\nneedle\n");
    SearchSetup short_list;
    short_list.row_limit = 10;
    ASSERT_TRUE(runner_.Run("needle", tree_.path("many"), short_list));
    EXPECT_EQ(runner_.Rows().size(), 10u);
    EXPECT_TRUE(runner_.truncated());

    ASSERT_TRUE(runner_.Run("needle", tree_.root()));
    EXPECT_FALSE(runner_.truncated());
}

// A sparse file of a terabyte of zeros after one hit: one huge line that no search reads to its
// end within a test's patience, so only a working stop ends it.
std::string make_huge_file(TempTree& tree)
{
    std::string path = tree.file("huge/zeros.c", "needle\n");
    int fd = open(path.c_str(), O_WRONLY);
    if (ftruncate(fd, 1LL << 40) != 0) {
        EXPECT_EQ(ftruncate(fd, 64LL << 30), 0);
    }
    close(fd);
    return path;
}

TEST_F(WalkTest, AStopTakesEffectInsideOneHugeLine)
{
    std::string huge = make_huge_file(tree_);
    runner_.Start("needle", tree_.path("huge"));
    ASSERT_TRUE(SearchRunner::WaitUntil([&] { return runner_.Rows().size() >= 2; }));
    runner_.Cancel();
    ASSERT_TRUE(runner_.Wait());
    EXPECT_EQ(runner_.Rows(), (std::vector<std::string>{huge, "\t   1   needle"}));
}

// A folder of entries that are no regular file beside two that are, each kind a search meets in
// real trees. The odd ones all end in ".c", so a scope limit would not keep them out either.
class OddEntriesTest : public testing::Test {
  protected:
    void SetUp() override
    {
        tree_.file("odd/real.c", "needle\n");
        tree_.file("odd/plain.c", "nothing\n");
        fifo_ = tree_.fifo("odd/pipe.c");
        tree_.link("odd/pipe-link.c", fifo_);
        tree_.link("odd/dangling.c", tree_.path("odd/gone.c"));
        tree_.link("odd/loop.c", tree_.path("odd/loop.c"));
        tree_.link("odd/folder-link.c", tree_.dir("odd/folder.c"));
        tree_.link("odd/real-link.c", tree_.path("odd/real.c"));
        // A socket node, bound and left behind as a crashed server leaves it.
        int sock = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string socket_path = tree_.path("odd/sock.c");
        if (socket_path.size() < sizeof address.sun_path) {
            strcpy(address.sun_path, socket_path.c_str());
            EXPECT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        }
        close(sock);
        // A device node of our own (the null device), so a watch on it sees only this search.
        // Making one needs privilege; without it the FIFO stands for every node not to open.
        device_ = tree_.path("odd/null.c");
        if (mknod(device_.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)
            tree_.link("odd/null-link.c", device_);
        else
            device_.clear();
    }

    SearchRunner runner_;
    TempTree tree_;
    std::string fifo_;
    std::string device_;  // empty when no device node could be made
};

TEST_F(OddEntriesTest, OnlyRegularFilesAreEverOpened)
{
    // inotify reports a real open of a node; an O_PATH look at it, which opens nothing, is not
    // reported.
    int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    std::map<int, std::string> watched;
    std::vector<std::string> nodes = {tree_.path("odd/real.c"), fifo_};
    if (!device_.empty())
        nodes.push_back(device_);
    for (const std::string& node : nodes) {
        int wd = inotify_add_watch(watcher, node.c_str(), IN_OPEN);
        ASSERT_GE(wd, 0) << node;
        watched[wd] = node;
    }

    ASSERT_TRUE(runner_.Run("needle", tree_.path("odd")));
    const Groups expected = {
        {tree_.path("odd/real.c"), {"   1   needle"}},
        {tree_.path("odd/real-link.c"), {"   1   needle"}},
    };
    EXPECT_EQ(group_rows(runner_.Rows()), expected);

    std::set<std::string> opened;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(watcher, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + n;) {
            auto* event = reinterpret_cast<inotify_event*>(at);
            opened.insert(watched[event->wd]);
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watcher);
    EXPECT_EQ(opened, std::set<std::string>{tree_.path("odd/real.c")})
        << "the regular file is opened (so the watch works); nothing else is";
}

TEST_F(OddEntriesTest, TheFileCountHoldsOnlyFilesOpenedAndRead)
{
    ASSERT_TRUE(runner_.Run("needle", tree_.path("odd")));
    EXPECT_EQ(runner_.counters().files_searched, 3)
        << "real.c, plain.c (read, no hit) and real-link.c";

    SearchSetup scoped;
    scoped.limit_scope = true;
    scoped.extensions = "h";
    ASSERT_TRUE(runner_.Run("needle", tree_.path("odd"), scoped));
    EXPECT_EQ(runner_.counters().files_searched, 0) << "files the filter keeps out are not read";
}

// A full list inside a huge file: the one hit fills the list, and the terabyte of zeros after
// it must not be read, just as it is not after "Cancel".
TEST_F(WalkTest, AFullListStopsTheReadingInsideAHugeFile)
{
    std::string huge = make_huge_file(tree_);
    SearchSetup short_list;
    short_list.row_limit = 2;  // the file row and one hit
    ASSERT_TRUE(runner_.Run("needle", tree_.path("huge"), short_list))
        << "the search went on reading after the list was full";
    EXPECT_EQ(runner_.Rows(), (std::vector<std::string>{huge, "\t   1   needle"}));
    EXPECT_TRUE(runner_.truncated());
}

}  // namespace
