// Real searches started as the options window starts them, shown in the real result window: every
// row shows its own entry, the Qt view shows what the kit holds, and the search thread's 'halt'
// says how the search ended. What the walk finds is tested without a window
// (tests/search/walk/).
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/support/OS.h"
#include "tests/support/SearchHarness.h"
#include "tests/support/TempTree.h"

namespace {

// Every file row's position is the index of its entry, and every row shows its own entry.
void expect_rows_match_entries(const std::vector<std::string>& rows)
{
    ASSERT_EQ(static_cast<int32_t>(rows.size()), num_items_in_list);
    for (int32_t i = 0; i < num_items_in_list; ++i) {
        const MatchEntry* entry = match_list[i];
        EXPECT_EQ(entry->is_file(), rows[i][0] != '\t') << "row " << i;
        EXPECT_EQ(entry->is_file() ? rows[i] : rows[i].substr(1), std::string(entry->item.Text()))
            << "row " << i;
    }
}

// A sparse file of a terabyte of zeros after one hit: only a working stop ends its reading.
std::string make_huge_file(TempTree& tree, const std::string& name)
{
    std::string path = tree.file(name, "needle\n");
    if (truncate(path.c_str(), 1LL << 40) != 0) {
        EXPECT_EQ(truncate(path.c_str(), 64LL << 30), 0);
    }
    return path;
}

class SearchRowsTest : public testing::Test {
  protected:
    void SetUp() override
    {
        tree_.file("top.c", "int needle;\n");
        tree_.file("no-hit.c", "nothing here\n");
        tree_.file("sub/inner.h", "x\nNEEDLE twice: needle\n");
        tree_.file("sub/deeper/deep.cpp", "// needle\n");
        tree_.file("sub/notes.txt", "needle in text\n");
        for (int i = 0; i < 20; ++i)
            tree_.file("sub/many/f" + std::to_string(i) + ".c", "needle\nneedle\n");
        tree_.link("top-link.c", tree_.path("top.c"));
    }

    SearchHarness harness_;
    TempTree tree_;
};

TEST_F(SearchRowsTest, EveryRowShowsItsEntryAndTheQtViewShowsTheKitsRows)
{
    for (int workers : {0, 1, 3, 8}) {
        set_search_workers(workers);
        ASSERT_TRUE(harness_.Run("needle", tree_.root()));
        const std::vector<std::string> rows = harness_.KitRows();
        EXPECT_EQ(rows.size(), 70u) << workers << " workers";
        expect_rows_match_entries(rows);
        EXPECT_EQ(harness_.GuiRows(), rows) << workers << " workers";
        EXPECT_FALSE(harness_.catcher()->halts().back().truncated);
    }

    // A full list: its rows are entries still, and 'halt' says the list is full.
    set_match_list_limit(10);
    for (int workers : {0, 8}) {
        set_search_workers(workers);
        ASSERT_TRUE(harness_.Run("needle", tree_.path("sub/many")));
        EXPECT_EQ(num_items_in_list, 10);
        expect_rows_match_entries(harness_.KitRows());
        ASSERT_FALSE(harness_.catcher()->halts().empty());
        EXPECT_TRUE(harness_.catcher()->halts().back().truncated) << workers << " workers";
    }
}

TEST_F(SearchRowsTest, AHitsEntryHoldsItsLineAsInTheFile)
{
    const std::string file = tree_.file("case/a.txt", "\n\nFOO Foo xffoo\r\nnothing\nlast foo");
    std::string long_line(200000, 'x');
    long_line.replace(100000, 6, "needle");
    tree_.file("long/min.js", long_line + "\nneedle after\n");
    SearchOptions icase;
    icase.ignore_case = true;
    ASSERT_TRUE(harness_.Run("Foo", tree_.path("case"), icase));
    EXPECT_STREQ(search_string, "foo") << "the search string is lowered before the thread starts";
    const std::vector<std::string> expected = {
        file,
        "\t   3   FOO Foo xffoo\r",
        "\t   3   FOO Foo xffoo\r",
        "\t   3   FOO Foo xffoo\r",
        "\t   5   last foo",
    };
    EXPECT_EQ(harness_.KitRows(), expected);
    EXPECT_EQ(harness_.GuiRows(), expected);
    ASSERT_EQ(num_items_in_list, 5);
    EXPECT_STREQ(match_list[1]->text(), "FOO Foo xffoo\r");
    EXPECT_EQ(match_list[1]->line_number(), 3);
    EXPECT_FALSE(match_list[1]->is_file());

    ASSERT_TRUE(harness_.Run("needle", tree_.path("long")));
    ASSERT_EQ(num_items_in_list, 3);
    const std::string excerpt = match_list[1]->text();
    EXPECT_LT(excerpt.size(), kFileBufferSize);
    EXPECT_NE(excerpt.find("needle"), std::string::npos);
    EXPECT_STREQ(match_list[2]->text(), "needle after");
    EXPECT_EQ(match_list[2]->line_number(), 2);
}

TEST_F(SearchRowsTest, ACancelInsideAHugeLineLeavesTheRowsSoFar)
{
    const std::string huge = make_huge_file(tree_, "huge/zeros.c");
    harness_.Start("needle", tree_.path("huge"));
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return harness_.KitRows().size() >= 2; }));
    EXPECT_GT(find_thread("Trovex Search Thread"), 0) << "the search thread is named";
    search_in_progress_flag = false;  // what the options window does on "Cancel"
    ASSERT_TRUE(harness_.WaitForHalt());
    EXPECT_EQ(harness_.KitRows(), (std::vector<std::string>{huge, "\t   1   needle"}));
    expect_rows_match_entries(harness_.KitRows());
}

TEST_F(SearchRowsTest, ANewSearchRunsAloneAfterAnEarlierOneIsStopped)
{
    make_huge_file(tree_, "huge/zeros.c");
    harness_.Start("needle", tree_.path("huge"));
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return harness_.KitRows().size() >= 2; }));
    const int64_t first = current_search_number();
    search_in_progress_flag = false;
    // Begin again at once: the earlier thread must be gone before the lists are emptied.
    ASSERT_TRUE(harness_.Run("needle", tree_.path("sub/deeper")));
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return harness_.catcher()->count() >= 2; }));
    std::vector<HaltCatcher::Halt> halts = harness_.catcher()->halts();
    ASSERT_EQ(halts.size(), 2u);
    EXPECT_EQ(halts[0].search, first);
    EXPECT_EQ(halts[1].search, first + 1);
    const std::vector<std::string> rows = harness_.KitRows();
    EXPECT_EQ(rows,
              (std::vector<std::string>{tree_.path("sub/deeper/deep.cpp"), "\t   1   // needle"}));
    expect_rows_match_entries(rows);
}

TEST_F(SearchRowsTest, TheHaltFollowsTheEndOfEveryWorker)
{
    for (int i = 0; i < 12; ++i)
        make_huge_file(tree_, "huge/h" + std::to_string(i) + ".c");
    set_search_workers(8);
    harness_.Start("needle", tree_.path("huge"));
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return harness_.KitRows().size() >= 2; }));
    EXPECT_GT(find_thread("Trovex Search Worker"), 0);
    search_in_progress_flag = false;
    ASSERT_TRUE(harness_.WaitForHalt());
    EXPECT_EQ(find_thread("Trovex Search Worker"), B_NAME_NOT_FOUND)
        << "the search thread posts 'halt' only once its workers have ended";
    expect_rows_match_entries(harness_.KitRows());

    // The first file's row and hit fill the list while every worker reads a terabyte.
    set_match_list_limit(2);
    ASSERT_TRUE(harness_.Run("needle", tree_.path("huge")));
    EXPECT_TRUE(harness_.catcher()->halts().back().truncated);
    EXPECT_EQ(find_thread("Trovex Search Worker"), B_NAME_NOT_FOUND);
    EXPECT_EQ(harness_.KitRows().size(), 2u);
    expect_rows_match_entries(harness_.KitRows());
}

}  // namespace
