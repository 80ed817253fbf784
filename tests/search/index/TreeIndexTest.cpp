// The index of fixture trees: what it covers, as a scan would read it, and what its queries give.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "search/index/IndexBuilder.h"
#include "search/index/IndexedSearch.h"
#include "search/index/QueryPlan.h"
#include "search/index/TreeIndex.h"
#include "tests/search/index/IndexTesting.h"
#include "tests/support/TempTree.h"

namespace {

using trovex::index::build_index;
using trovex::index::BuildOptions;
using trovex::index::IndexedSearch;
using trovex::index::plan_literal;
using trovex::index::plan_regex;
using trovex::index::TreeIndex;
using Verdict = IndexedSearch::Verdict;

// ASSERT_TRUE needs a function returning void, so a failed build is recorded with its reason and
// the null index is handed back. Nothing clears `running`, so the build is never told to stop.
std::unique_ptr<TreeIndex> build(const TempTree& tree, bool skip_filtered)
{
    BuildOptions options;
    options.root = tree.root();
    options.skip_filtered = skip_filtered;
    std::atomic<bool> running{true};
    std::string why_not;
    std::unique_ptr<TreeIndex> index = build_index(options, running, &why_not);
    EXPECT_TRUE(index) << why_not;
    return index;
}

class TreeIndexTest : public testing::Test {
  protected:
    // Runs before each test on a tree of its own, so an edit made in one test does not reach
    // another.
    void SetUp() override
    {
        tree_.file(".ignore", "ignored/\n*.log\n");
        tree_.file("a.c", "int mutex_lock(void);\nother\n");
        tree_.file("sub/b.h", "#define PM_SUSPEND 3\n");
        tree_.file("sub/.hidden.c", "mutex_lock hidden\n");
        tree_.file("ignored/c.c", "mutex_lock ignored\n");
        tree_.file("x.log", "mutex_lock logged\n");
        // The length is given because a plain C string would end at the leading zero byte: 1 + 10
        // characters make 11.
        tree_.file("bin.o", std::string("\0mutex_lock", 11));
        // "mutex_lock\n" in UTF-16 LE after its byte-order mark.
        std::string wide = "\xff\xfe";
        for (char c : std::string("wide mutex_lock\n"))
            wide += std::string{c, '\0'};
        tree_.file("wide.txt", wide);
        std::string big;
        // These lines come to about 98,900 bytes, some twelve blocks of 8 KiB, well above the four
        // the block test must exceed.
        for (int i = 0; i < 4000; ++i)
            big += "line " + std::to_string(i) + " of filler text\n";
        tree_.file("big.txt", big + "sched_clock_irqtime\n");
    }

    // Pairs the index with its answer for one literal. The `false` leaves out the identity check
    // that the last test turns on.
    IndexedSearch View(const std::shared_ptr<const TreeIndex>& index, const std::string& literal)
    {
        return IndexedSearch(index, index->Query(plan_literal(literal)), nullptr, false,
                             tree_.root());
    }

    TempTree tree_;
};

TEST_F(TreeIndexTest, CoversWhatAScanSkippingFilteredFilesReads)
{
    std::shared_ptr<const TreeIndex> index = build(tree_, true);
    EXPECT_GE(index->Find("a.c"), 0);
    EXPECT_GE(index->Find("sub/b.h"), 0);
    EXPECT_LT(index->Find("sub/.hidden.c"), 0);
    EXPECT_LT(index->Find("ignored/c.c"), 0);
    EXPECT_LT(index->Find("x.log"), 0);
    // Asserted, because the result becomes a subscript on the next line and a negative one would
    // land far outside `files`. A binary file stays listed with a mark, which lets Check tell it
    // from a file the index does not know.
    ASSERT_GE(index->Find("bin.o"), 0);
    EXPECT_TRUE(index->files[static_cast<size_t>(index->Find("bin.o"))].skipped_binary);
    // The big file is cut into blocks at line ends; the rare line is in the last one only.
    const auto big = static_cast<size_t>(index->Find("big.txt"));
    EXPECT_GT(index->files[big].block_count, 4u);
    const IndexedSearch rare = View(index, "sched_clock_irqtime");
    // Asserted so that blocks[0] exists. Block numbers run through the whole index, not per file:
    // with first_block 3 and 13 blocks, the last one is 15.
    ASSERT_EQ(rare.candidates().blocks.size(), 1u);
    EXPECT_EQ(rare.candidates().blocks[0],
              index->files[big].first_block + index->files[big].block_count - 1);

    // The upper-case literal must still find lower-case text, since the index is asked without
    // regard to case.
    const IndexedSearch view = View(index, "MUTEX_LOCK");
    EXPECT_EQ(view.Check(tree_.path("a.c"), -1, ""), Verdict::kCandidate);
    EXPECT_EQ(view.Check(tree_.path("wide.txt"), -1, ""), Verdict::kCandidate);
    EXPECT_EQ(view.Check(tree_.path("sub/b.h"), -1, ""), Verdict::kNoMatch);
    EXPECT_EQ(view.Check(tree_.path("bin.o"), -1, ""), Verdict::kSkippedBinary);
    // The index holds nothing about an ignored file, so it cannot rule out a match and leaves the
    // file to be scanned.
    EXPECT_EQ(view.Check(tree_.path("x.log"), -1, ""), Verdict::kScan);
    SearchSetup setup;
    setup.skip_filtered = true;
    // The tree holds the word in lower case only; a case-sensitive scan would find no hits and
    // leave the check below with no files.
    setup.ignore_case = true;
    expect_reads_every_hit_file(view, scan_groups("MUTEX_LOCK", tree_.root(), setup), "skip");
}

TEST_F(TreeIndexTest, CoversEveryFileWithoutTheFilter)
{
    std::shared_ptr<const TreeIndex> index = build(tree_, false);
    const IndexedSearch view = View(index, "mutex_lock");
    // The wide file is decoded as when skipping binary files.
    for (const char* path : {"sub/.hidden.c", "ignored/c.c", "x.log", "bin.o", "a.c", "wide.txt"})
        EXPECT_EQ(view.Check(tree_.path(path), -1, ""), Verdict::kCandidate) << path;
    expect_reads_every_hit_file(view, scan_groups("mutex_lock", tree_.root(), {}), "all");
}

TEST_F(TreeIndexTest, SaysWhereItCannotNarrow)
{
    std::shared_ptr<const TreeIndex> index = build(tree_, true);
    EXPECT_FALSE(index->Query(plan_literal("ab")).narrowed);           // no trigram
    EXPECT_FALSE(index->Query(plan_regex("\\w+", false)).narrowed);    // nothing required
    // Narrowed with no files is a firm answer that nothing can match, unlike the two cases above,
    // where the index cannot limit the search.
    EXPECT_TRUE(index->Query(plan_literal("no such text")).narrowed);  // nothing at all
    EXPECT_TRUE(index->Query(plan_literal("no such text")).files.empty());
    // `PM_` is three characters, just enough for one trigram.
    EXPECT_TRUE(index->Query(plan_regex("PM_\\w+", false)).narrowed);
}

TEST_F(TreeIndexTest, ScansAFileThatChangedSinceWhenItsIdentityIsChecked)
{
    std::shared_ptr<const TreeIndex> index = build(tree_, true);
    // Written after the build, so the index still describes the old text, which lacked the word;
    // trusting it would miss this hit. The file grows from 21 to 27 bytes, so the versions differ
    // in size and not just in time.
    tree_.file("sub/b.h", "mutex_lock now, and longer\n");
    const IndexedSearch checked(index, index->Query(plan_literal("mutex_lock")), nullptr, true,
                                tree_.root());
    EXPECT_EQ(checked.Check(tree_.path("sub/b.h"), -1, ""), Verdict::kScan);
    // The check applies file by file: an edit to one leaves the index's answer for an unchanged
    // one in use.
    EXPECT_EQ(checked.Check(tree_.path("a.c"), -1, ""), Verdict::kCandidate);
}

}  // namespace
