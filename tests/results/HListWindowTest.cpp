// The result window: its make-up, and opening the file of an invoked row through the real widgets.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/BRoster.h"
#include "platform/BScrollView.h"
#include "platform/KitTesting.h"
#include "tests/support/SearchHarness.h"
#include "tests/support/TempTree.h"

namespace {

class HListWindowTest : public testing::Test {
  protected:
    void SetUp() override
    {
        BRoster::SetLauncher([this](const std::string& path) {
            std::lock_guard<std::mutex> guard(lock_);
            opened_.push_back(path);
            return B_OK;
        });
        a_ = tree_.file("a.c", "hit one\nhit two\n");
        b_ = tree_.file("b.c", "x\nhit three\n");
        ASSERT_TRUE(harness_.Run("hit", tree_.root()));
        rows_ = harness_.KitRows();
        ASSERT_EQ(rows_.size(), 5u);
        kit_testing::FlushGui();
    }
    void TearDown() override { BRoster::SetLauncher({}); }

    std::vector<std::string> Opened()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return opened_;
    }
    // Double-clicks the row at that shown position and waits until the window has handled it.
    void Invoke(int shown_row)
    {
        ASSERT_TRUE(kit_testing::DoubleClickRow(listwindow, kResultListName, shown_row));
        ASSERT_TRUE(kit_testing::WaitForLooper(listwindow));
    }
    int RowOf(const std::string& text) const
    {
        for (size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i] == text)
                return static_cast<int>(i);
        return -1;
    }

    SearchHarness harness_;
    TempTree tree_;
    std::string a_, b_;
    std::vector<std::string> rows_;
    std::mutex lock_;
    std::vector<std::string> opened_;  // guarded by lock_
};

TEST_F(HListWindowTest, IsBuiltAsAScrolledOutlineThatCannotBeClosed)
{
    EXPECT_STREQ(listwindow->Title(), "Search Result");
    EXPECT_EQ(kit_testing::ShownTitle(listwindow), "Search Result");
    EXPECT_TRUE(kit_testing::IsOnScreen(listwindow));
    EXPECT_FALSE(kit_testing::HasCloseControl(listwindow));
    EXPECT_FALSE(kit_testing::HasZoomControl(listwindow));
    EXPECT_TRUE(kit_testing::IsResizable(listwindow));

    ASSERT_TRUE(listwindow->Lock());
    auto* scroll = dynamic_cast<BScrollView*>(listwindow->FindView(kResultScrollViewName));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll, fscrollview);
    EXPECT_EQ(scroll->Target(), listwindow->list_view);
    EXPECT_TRUE(scroll->HasVerticalScrollBar());
    EXPECT_FALSE(scroll->HasHorizontalScrollBar());
    EXPECT_EQ(scroll->ResizingMode(), B_FOLLOW_ALL_SIDES);
    EXPECT_EQ(listwindow->list_view->ResizingMode(), B_FOLLOW_ALL_SIDES);
    EXPECT_STREQ(listwindow->list_view->Name(), "HTVXListView");
    EXPECT_TRUE(listwindow->list_view->Font().IsFixed());
    listwindow->Unlock();
    EXPECT_EQ(kit_testing::Inspect(listwindow, kResultListName).font_family, "DejaVu Sans Mono")
        << "code lines read in columns";

    kit_testing::RequestClose(listwindow);
    kit_testing::FlushGui();
    ASSERT_TRUE(kit_testing::WaitForLooper(listwindow));
    EXPECT_TRUE(kit_testing::IsOnScreen(listwindow)) << "the window manager's close is refused";
}

TEST_F(HListWindowTest, TheListFollowsTheWindowWhenResized)
{
    kit_testing::WidgetInfo before = kit_testing::Inspect(listwindow, kResultListName);
    ASSERT_TRUE(listwindow->Lock());
    listwindow->ResizeTo(500, 400);
    listwindow->Unlock();
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] {
        kit_testing::WidgetInfo after = kit_testing::Inspect(listwindow, kResultListName);
        return after.width > before.width && after.height > before.height;
    }));
}

TEST_F(HListWindowTest, InvokingAFileOrHitRowOpensTheFile)
{
    Invoke(RowOf(a_));
    Invoke(RowOf("\t   2   hit two"));
    Invoke(RowOf("\t   2   hit three"));
    EXPECT_EQ(Opened(), (std::vector<std::string>{a_, a_, b_}));
}

TEST_F(HListWindowTest, InvokingWithNothingSelectedDoesNothing)
{
    ASSERT_TRUE(listwindow->Lock());
    listwindow->list_view->DeselectAll();
    listwindow->PostMessage(kMsgInvokeRow);
    listwindow->Unlock();
    ASSERT_TRUE(kit_testing::WaitForLooper(listwindow));
    EXPECT_TRUE(Opened().empty());
}

TEST_F(HListWindowTest, CollapsingAFileRowKeepsLaterRowsOpeningTheirOwnFile)
{
    size_t later = 1;
    while (rows_[later][0] == '\t')
        ++later;
    const std::string later_file = rows_[later];
    ASSERT_TRUE(kit_testing::SetRowExpanded(listwindow, kResultListName, 0, false));
    kit_testing::FlushGui();
    // With the first file's hits hidden, the second file's first hit is shown at position 2.
    std::vector<kit_testing::GuiRow> shown = kit_testing::ShownGuiRows(listwindow, kResultListName);
    ASSERT_EQ(shown.size(), rows_.size() - (later - 1));
    Invoke(2);
    EXPECT_EQ(Opened(), (std::vector<std::string>{later_file}));
}

TEST_F(HListWindowTest, AFileThatHasGoneIsIgnored)
{
    std::remove(a_.c_str());
    Invoke(RowOf(a_));
    EXPECT_TRUE(Opened().empty());
}

}  // namespace
