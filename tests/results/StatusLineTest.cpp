// The result window's status line, through the real widgets: where it sits and what it says at
// the end of real searches.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/testing/KitTesting.h"
#include "search/index/IndexService.h"
#include "search/state/SearchThread.h"
#include "tests/support/SearchHarness.h"
#include "tests/support/TempTree.h"

namespace {

class StatusLineTest : public testing::Test {
  protected:
    // Searches scan unless a test asks for the index: whether a search finds it built would
    // otherwise depend on how fast the build behind it went.
    StatusLineTest() { set_search_index(false); }
    ~StatusLineTest() override { set_search_index(true); }

    // Waits until the status line shows text matching `pattern`.
    testing::AssertionResult StatusShows(const std::string& pattern)
    {
        const std::regex wanted(pattern);
        std::string shown;
        if (kit_testing::RunGuiUntil([&] {
                shown = kit_testing::Inspect(listwindow, kStatusViewName).text;
                return std::regex_match(shown, wanted);
            }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the status line shows \"" << shown << "\"";
    }

    // The status line and the panes (the list, the preview under it) share the window's width,
    // the panes end where the status line begins, and the status line ends at the window's bottom.
    void ExpectStatusUnderTheList()
    {
        const kit_testing::WidgetInfo scroll = kit_testing::Inspect(listwindow, kResultSplitName);
        const kit_testing::WidgetInfo status = kit_testing::Inspect(listwindow, kStatusViewName);
        const BRect window = kit_testing::ShownFrame(listwindow);
        ASSERT_TRUE(status.visible);
        EXPECT_EQ(status.x, 0);
        EXPECT_LE(scroll.y + scroll.height, status.y);
        EXPECT_GE(scroll.y + scroll.height, status.y - 1) << "no gap between list and status";
        EXPECT_NEAR(status.y + status.height, (window.Height() + 1) * 1.5, 2);
        EXPECT_NEAR(status.width, (window.Width() + 1) * 1.5, 2);
        EXPECT_GE(status.height, 15) << "a line of text fits";
    }

    SearchHarness harness_;
    TempTree tree_;
};

TEST_F(StatusLineTest, LiesAlongTheBottomUnderTheListAndFollowsTheWindow)
{
    kit_testing::FlushGui();
    ExpectStatusUnderTheList();
    const kit_testing::WidgetInfo before = kit_testing::Inspect(listwindow, kResultScrollViewName);
    ASSERT_TRUE(listwindow->Lock());
    listwindow->ResizeTo(500, 400);
    listwindow->Unlock();
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] {
        return kit_testing::Inspect(listwindow, kResultScrollViewName).height > before.height;
    }));
    ExpectStatusUnderTheList();
}

TEST_F(StatusLineTest, SaysHowEachSearchEnded)
{
    tree_.file("a.c", "needle one\nneedle two\n");
    tree_.file("b.c", "nothing\n");
    tree_.file("sub/c.h", "x needle\n");
    ASSERT_TRUE(harness_.Run("needle", tree_.root()));
    EXPECT_TRUE(StatusShows(R"(3 hits in 2 files \(3 files searched, 0\.\d\d s\))"));

    ASSERT_TRUE(harness_.Run("absent", tree_.root()));
    EXPECT_TRUE(StatusShows(R"(No matches \(3 files searched, 0\.\d\d s\))"));

    ASSERT_TRUE(harness_.Run("needle", tree_.path("no such folder")));
    EXPECT_TRUE(StatusShows("Cannot open folder: " + tree_.path("no such folder")));

    // Files that cannot be opened (a link to nowhere, a link to itself) are counted apart.
    tree_.link("gone.c", tree_.path("nowhere.c"));
    tree_.link("loop.c", tree_.path("loop.c"));
    ASSERT_TRUE(harness_.Run("needle", tree_.root()));
    EXPECT_TRUE(StatusShows(R"(3 hits in 2 files \(3 files searched, 2 unreadable, 0\.\d\d s\))"));

    set_match_list_limit(4);  // two file rows and two hit rows
    ASSERT_TRUE(harness_.Run("needle", tree_.root()));
    set_match_list_limit(0);
    EXPECT_TRUE(StatusShows(R"(Stopped at 4 rows: 2 hits in 2 files)"));
}

TEST_F(StatusLineTest, SaysWhenASearchReadThroughTheIndex)
{
    set_search_index(true);
    tree_.file("a.c", "needle one\nneedle two\n");
    tree_.file("b.c", "nothing\n");
    tree_.file("sub/c.h", "x needle\n");
    ASSERT_TRUE(harness_.Run("two", tree_.root()));  // scans, then has the index built
    EXPECT_TRUE(StatusShows(R"(1 hit in 1 file \(3 files searched, 0\.\d\d s\))"));
    trovex::index::IndexService::Shared().WaitIdle();
    ASSERT_TRUE(harness_.Run("two", tree_.root()));
    EXPECT_TRUE(StatusShows(R"(1 hit in 1 file \(3 files searched, 0\.\d\d s, indexed\))"));
}

TEST_F(StatusLineTest, CountsAFileThatOpensButCannotBeReadAsUnreadableNotSearched)
{
    tree_.file("a.c", "needle one\nneedle two\n");
    tree_.file("sub/c.h", "x needle\n");
    // This process's memory at offset 0, never mapped: it opens as a regular file and its first
    // read fails.
    tree_.link("sub/mem.c", "/proc/self/mem");
    ASSERT_TRUE(harness_.Run("needle", tree_.root()));
    EXPECT_TRUE(StatusShows(R"(3 hits in 2 files \(2 files searched, 1 unreadable, 0\.\d\d s\))"));
}

TEST_F(StatusLineTest, CountsTheLinesAPatternGaveUpOnAndTheSearchEnds)
{
    // (a+)+$ backtracks without end on a's that a non-a ends; the engine's limit ends each such
    // line with no row, and the lines around it keep theirs.
    const std::string runaway = std::string(5000, 'a') + "!";
    tree_.file("a.c", "aaaa\n" + runaway + "a\nxa\n");
    tree_.file("sub/b.c", runaway + "\n" + runaway + "\n");
    SearchOptions regex;
    regex.regex = true;
    ASSERT_TRUE(harness_.Run("(a+)+$", tree_.root(), regex));
    EXPECT_EQ(harness_.KitRows(),
              (std::vector<std::string>{tree_.path("a.c"), "\t   1   aaaa", "\t   3   xa"}));
    EXPECT_TRUE(StatusShows(R"(2 hits in 1 file \(2 files searched, 3 lines too complex for the )"
                            R"(pattern, 0\.\d\d s\))"));
}

}  // namespace
