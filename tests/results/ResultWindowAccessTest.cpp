// The result window for every person at the desk, through the real widgets: what a screen reader
// gets from the list and the status line, the keys that open the context menu at the selected
// row, and texts that stay readable under a light and a dark desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/interface/InterfaceDefs.h"
#include "platform/testing/KitTesting.h"
#include "tests/support/SearchHarness.h"
#include "tests/support/TempTree.h"

namespace {

using kit_testing::AccessibleChild;
using kit_testing::AccessibleEventInfo;
using kit_testing::AccessibleInfo;

class ResultWindowAccessTest : public testing::Test {
  protected:
    void SetUp() override
    {
        kit_testing::EnableAccessibility();
        a_ = tree_.file("sub/mutex.c", "int x;\n\tmutex_lock(&lock);  \nmutex_unlock\n");
        b_ = tree_.file("b.c", "no\n");
        ASSERT_TRUE(harness_.Run("mutex", tree_.root()));
        ASSERT_EQ(harness_.KitRows().size(), 3u);
        kit_testing::FlushGui();
        kit_testing::TakeAccessibleEvents();
    }
    void TearDown() override { kit_testing::UseDarkPalette(false); }

    // The events about tree items, as "Event name".
    static std::vector<std::string> ItemEvents(const std::vector<AccessibleEventInfo>& events)
    {
        std::vector<std::string> out;
        for (const AccessibleEventInfo& event : events)
            if (event.role == "TreeItem")
                out.push_back(event.event + " " + event.name);
        return out;
    }

    SearchHarness harness_;
    TempTree tree_;
    std::string a_, b_;
};

TEST_F(ResultWindowAccessTest, TheListIsATreeOfNamedRowsWithTheirStates)
{
    const AccessibleInfo list = kit_testing::AccessibleOf(listwindow, kResultListName);
    ASSERT_TRUE(list.exists);
    EXPECT_EQ(list.role, "Tree");
    EXPECT_EQ(list.name, "Search Result");
    EXPECT_EQ(list.child_count, 3);
    const std::string folder = tree_.path("sub");
    struct Case {
        int child;
        std::string name;
        bool expandable;
    } cases[] = {
        {0, "mutex.c, in " + folder, true},
        {1, "mutex.c, line 2: mutex_lock(&lock);", false},
        {2, "mutex.c, line 3: mutex_unlock", false},
    };
    for (const Case& c : cases) {
        const AccessibleInfo row = AccessibleChild(listwindow, kResultListName, c.child);
        EXPECT_EQ(row.role, "TreeItem") << c.child;
        EXPECT_EQ(row.name, c.name) << c.child;
        EXPECT_EQ(row.expandable, c.expandable) << c.child;
        EXPECT_EQ(row.expanded, c.expandable) << c.child;
        EXPECT_FALSE(row.selected) << c.child;
    }
    EXPECT_FALSE(AccessibleChild(listwindow, kResultListName, 3).exists);

    // Collapsed, the file row says so and its hits are no longer children.
    ASSERT_TRUE(kit_testing::SetRowExpanded(listwindow, kResultListName, 0, false));
    const AccessibleInfo file = AccessibleChild(listwindow, kResultListName, 0);
    EXPECT_TRUE(file.collapsed);
    EXPECT_FALSE(file.expanded);
    EXPECT_EQ(kit_testing::AccessibleOf(listwindow, kResultListName).child_count, 1);
    const std::vector<AccessibleEventInfo> events = kit_testing::TakeAccessibleEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().event, "StateChanged");
    EXPECT_FALSE(events.back().expanded);

    // A new search's rows replace the old ones: no item tells of a row that has gone.
    ASSERT_TRUE(harness_.Run("absent", tree_.root()));
    kit_testing::FlushGui();
    EXPECT_EQ(kit_testing::AccessibleOf(listwindow, kResultListName).child_count, 0);
    EXPECT_FALSE(AccessibleChild(listwindow, kResultListName, 0).exists);
}

TEST_F(ResultWindowAccessTest, MovingThroughTheRowsMovesTheScreenReaderAlong)
{
    ASSERT_TRUE(kit_testing::ClickRow(listwindow, kResultListName, 0));
    kit_testing::TakeAccessibleEvents();
    ASSERT_TRUE(kit_testing::PressKey(listwindow, kResultListName, kit_testing::Key::Down));
    ASSERT_TRUE(kit_testing::PressKey(listwindow, kResultListName, kit_testing::Key::Down));
    const std::string first = "mutex.c, line 2: mutex_lock(&lock);";
    const std::string second = "mutex.c, line 3: mutex_unlock";
    EXPECT_EQ(ItemEvents(kit_testing::TakeAccessibleEvents()),
              (std::vector<std::string>{"Selection " + first, "Focus " + first,
                                        "Selection " + second, "Focus " + second}));
    EXPECT_EQ(kit_testing::AccessibleFocusChild(listwindow, kResultListName), 2);
    const AccessibleInfo row = AccessibleChild(listwindow, kResultListName, 2);
    EXPECT_TRUE(row.selected);
    EXPECT_TRUE(row.focused);
    EXPECT_FALSE(AccessibleChild(listwindow, kResultListName, 1).selected);
}

TEST_F(ResultWindowAccessTest, TheStatusLineIsReadAndTellsOfTheSearchsEnd)
{
    AccessibleInfo status;
    EXPECT_TRUE(kit_testing::RunGuiUntil([&] {
        status = kit_testing::AccessibleOf(listwindow, kStatusViewName);
        return status.name.rfind("2 hits in 1 file (2 files searched", 0) == 0;
    })) << status.name;
    EXPECT_EQ(status.role, "StaticText");

    ASSERT_TRUE(harness_.Run("absent", tree_.root()));
    // The window posts the end's text and its alert one after the other: the text may show before
    // the alert is out, so the events are gathered until it is.
    std::vector<std::string> told;
    kit_testing::RunGuiUntil([&] {
        for (const AccessibleEventInfo& event : kit_testing::TakeAccessibleEvents())
            if (event.role == "StaticText")
                told.push_back(event.event + " " + event.name.substr(0, 10));
        return kit_testing::Inspect(listwindow, kStatusViewName).text.rfind("No matches", 0) == 0 &&
               std::find(told.begin(), told.end(), "Alert No matches") != told.end();
    });
    // Each change of text is told; the end once, as an alert.
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), "Alert No matches");
    EXPECT_EQ(std::count(told.begin(), told.end(), "Alert No matches"), 1);
    EXPECT_NE(std::find(told.begin(), told.end(), "NameChanged No matches"), told.end());
}

// Searches that end before the window looks at their line while they run, as a search through
// the index of a small tree may, the second with the first one's outcome: each end is read out.
TEST_F(ResultWindowAccessTest, EachSearchsEndIsToldThoughItWasNeverSeenRunning)
{
    static trovex::run::SearchProgress shown;
    shown.phase = trovex::run::SearchProgress::Phase::kDone;
    shown.files_searched = 2;
    shown.start = tree_.root();
    listwindow->SetProgressSource([] { return shown; });
    for (const int64_t search : {100, 101}) {
        shown.search = search;
        ASSERT_TRUE(listwindow->Lock());
        listwindow->UpdateStatus();
        listwindow->Unlock();
        kit_testing::FlushGui();
        int alerts = 0;
        for (const AccessibleEventInfo& event : kit_testing::TakeAccessibleEvents())
            alerts += event.role == "StaticText" && event.event == "Alert";
        EXPECT_EQ(alerts, 1) << search;
    }
    listwindow->SetProgressSource(search_progress);
}

TEST_F(ResultWindowAccessTest, ShiftF10AndTheMenuKeyOpenTheContextMenuAtTheSelectedRow)
{
    ASSERT_TRUE(kit_testing::ClickRow(listwindow, kResultListName, 2));
    int row_x = 0, row_y = 0, row_width = 0, row_height = 0;
    ASSERT_TRUE(kit_testing::ShownRowScreenRect(listwindow, kResultListName, 2, &row_x, &row_y,
                                                &row_width, &row_height));
    for (const bool shift : {true, false}) {
        if (shift)
            ASSERT_TRUE(
                kit_testing::PressShiftKey(listwindow, kResultListName, kit_testing::Key::F10));
        else
            ASSERT_TRUE(kit_testing::PressKey(listwindow, kResultListName, kit_testing::Key::Menu));
        int x = 0, y = 0;
        ASSERT_TRUE(kit_testing::OpenContextMenuPosition(&x, &y)) << shift;
        EXPECT_GE(y, row_y) << shift;
        EXPECT_LE(y, row_y + row_height) << shift;
        EXPECT_GE(x, row_x) << shift;
        EXPECT_LT(x, row_x + row_width / 2 + 1) << shift;
        EXPECT_EQ(kit_testing::OpenContextMenuLabels().front().rfind("Open\t", 0), 0u) << shift;
        kit_testing::CloseContextMenu();
    }
}

TEST_F(ResultWindowAccessTest, TextsStayReadableUnderALightAndADarkPalette)
{
    ASSERT_TRUE(kit_testing::ClickRow(listwindow, kResultListName, 1));
    for (const bool dark : {false, true}) {
        kit_testing::UseDarkPalette(dark);
        EXPECT_GE(kit_testing::DrawnTextContrast(listwindow, kStatusViewName), 4.5) << dark;
        EXPECT_GE(kit_testing::LeastRowTextContrast(listwindow, kResultListName), 4.5) << dark;
    }
}

}  // namespace
