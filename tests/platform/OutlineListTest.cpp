// BOutlineListView: row positions and shown positions, the tree operations, selection, and the
// Qt view that mirrors the list, driven as a user would drive it.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/appkit/BMessage.h"
#include "platform/interface/BOutlineListView.h"
#include "platform/interface/BStringItem.h"
#include "platform/interface/BWindow.h"
#include "platform/testing/KitTesting.h"

namespace {

constexpr uint32 kInvoked = 'invk';
constexpr uint32 kSelected = 'slct';

// Items outlive the lists they are in; the fixture owns them.
class Items {
  public:
    BStringItem* Make(const std::string& text)
    {
        items_.push_back(std::make_unique<BStringItem>(text.c_str()));
        return items_.back().get();
    }

  private:
    std::vector<std::unique_ptr<BStringItem>> items_;
};

std::string TextOf(const BListItem* item)
{
    return item ? static_cast<const BStringItem*>(item)->Text() : "<null>";
}

// The list's rows as "text" indented by two spaces per level; shown rows only, or all.
std::vector<std::string> KitRows(const BOutlineListView& list, bool shown_only)
{
    std::vector<std::string> rows;
    const int32 count = shown_only ? list.CountItems() : list.FullListCountItems();
    for (int32 i = 0; i < count; ++i) {
        const BListItem* item = shown_only ? list.ItemAt(i) : list.FullListItemAt(i);
        rows.push_back(std::string(2 * item->OutlineLevel(), ' ') + TextOf(item));
    }
    return rows;
}

std::vector<std::string> GuiTexts(const std::vector<kit_testing::GuiRow>& rows)
{
    std::vector<std::string> texts;
    for (const kit_testing::GuiRow& row : rows)
        texts.push_back(std::string(2 * row.level, ' ') + row.text);
    return texts;
}

// A list not in any window:
//   a          row 0
//     a1       row 1
//     a2       row 2
//       a2x    row 3
//   b          row 4
//   c          row 5
//     c1       row 6
class ListTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        a = items.Make("a");
        a1 = items.Make("a1");
        a2 = items.Make("a2");
        a2x = items.Make("a2x");
        b = items.Make("b");
        c = items.Make("c");
        c1 = items.Make("c1");
        ASSERT_TRUE(list.AddItem(a));
        ASSERT_TRUE(list.AddItem(b));
        ASSERT_TRUE(list.AddUnder(a1, a));  // under a, before b
        ASSERT_TRUE(list.AddUnder(a2, a));  // after a1
        ASSERT_TRUE(list.AddUnder(a2x, a2));
        ASSERT_TRUE(list.AddItem(c));
        ASSERT_TRUE(list.AddUnder(c1, c));
    }

    Items items;
    BOutlineListView list{BRect(0, 0, 100, 100), "list"};
    BStringItem *a, *a1, *a2, *a2x, *b, *c, *c1;
};

TEST_F(ListTest, AddUnderMakesTheLastChild)
{
    EXPECT_EQ(KitRows(list, false),
              (std::vector<std::string>{"a", "  a1", "  a2", "    a2x", "b", "c", "  c1"}));
    EXPECT_EQ(list.Superitem(a), nullptr);
    EXPECT_EQ(list.Superitem(a2), a);
    EXPECT_EQ(list.Superitem(a2x), a2);
    EXPECT_EQ(list.Superitem(c1), c);
    EXPECT_EQ(list.CountItemsUnder(a, true), 2);
    EXPECT_EQ(list.CountItemsUnder(a, false), 3);
    EXPECT_EQ(list.CountItemsUnder(nullptr, true), 3);
    EXPECT_EQ(list.CountItemsUnder(b, false), 0);

    // Refused: an item already in a list, a superitem that is not in this one.
    BStringItem* stray = items.Make("stray");
    EXPECT_FALSE(list.AddItem(a1));
    EXPECT_FALSE(list.AddUnder(a1, b));
    EXPECT_FALSE(list.AddUnder(items.Make("x"), stray));
    EXPECT_FALSE(list.AddItem(nullptr));
    EXPECT_EQ(list.FullListCountItems(), 7);
    EXPECT_EQ(list.FullListIndexOf(stray), -1);
}

TEST_F(ListTest, ShownPositionsSkipCollapsedRows)
{
    list.Collapse(a2);
    list.Collapse(a);
    EXPECT_FALSE(list.IsExpanded(0));
    EXPECT_EQ(list.FullListCountItems(), 7);
    EXPECT_EQ(list.CountItems(), 4);
    EXPECT_EQ(KitRows(list, true), (std::vector<std::string>{"a", "b", "c", "  c1"}));

    struct Case {
        BListItem* item;
        int32 row;    // FullListIndexOf
        int32 shown;  // IndexOf
    };
    for (const Case& k :
         {Case{a, 0, 0}, Case{a1, 1, -1}, Case{a2x, 3, -1}, Case{b, 4, 1}, Case{c1, 6, 3}}) {
        SCOPED_TRACE(TextOf(k.item));
        EXPECT_EQ(list.FullListIndexOf(k.item), k.row);
        EXPECT_EQ(list.IndexOf(k.item), k.shown);
    }
    EXPECT_EQ(list.ItemAt(2), c);
    EXPECT_EQ(list.ItemAt(4), nullptr);
    EXPECT_EQ(list.FullListItemAt(3), a2x);

    // Expanding a shows a1 and a2 again, but a2 keeps its own rows hidden.
    list.Expand(a);
    EXPECT_EQ(list.CountItems(), 6);
    EXPECT_EQ(list.IndexOf(a2x), -1);
    EXPECT_EQ(list.IndexOf(b), 3);
    list.Expand(a2);
    EXPECT_EQ(list.CountItems(), 7);

    // A row added under a collapsed row is not shown.
    list.Collapse(c);
    BStringItem* c2 = items.Make("c2");
    ASSERT_TRUE(list.AddUnder(c2, c));
    EXPECT_EQ(list.CountItems(), 6);
    EXPECT_EQ(list.FullListIndexOf(c2), 7);
    EXPECT_EQ(list.IndexOf(c2), -1);
}

TEST_F(ListTest, RemoveItemTakesTheRowWithItsSubtree)
{
    EXPECT_EQ(list.RemoveItem(2), a2);  // with a2x
    EXPECT_EQ(KitRows(list, false), (std::vector<std::string>{"a", "  a1", "b", "c", "  c1"}));
    EXPECT_EQ(list.FullListIndexOf(a2x), -1);
    EXPECT_EQ(list.CountItems(), 5);

    EXPECT_EQ(list.RemoveItem(1), a1);  // a leaf
    EXPECT_EQ(list.RemoveItem(4), nullptr);
    EXPECT_EQ(list.RemoveItem(-1), nullptr);
    EXPECT_TRUE(list.RemoveItem(c1));   // the last row
    EXPECT_FALSE(list.RemoveItem(c1));  // no longer in the list
    EXPECT_EQ(KitRows(list, false), (std::vector<std::string>{"a", "b", "c"}));

    // Rows still stream in under the last top-level row after removals above it.
    BStringItem* late = items.Make("late");
    ASSERT_TRUE(list.AddUnder(late, c));
    EXPECT_EQ(list.FullListIndexOf(late), 3);

    // A removed item can join a list again.
    ASSERT_TRUE(list.AddUnder(a2, b));
    EXPECT_EQ(KitRows(list, false), (std::vector<std::string>{"a", "b", "  a2", "c", "  late"}));

    list.MakeEmpty();
    EXPECT_EQ(list.FullListCountItems(), 0);
    EXPECT_EQ(list.CountItems(), 0);
    EXPECT_EQ(list.FullListIndexOf(a), -1);
    EXPECT_TRUE(list.AddItem(a));
    EXPECT_EQ(list.CountItems(), 1);
}

TEST_F(ListTest, RemovingACollapsedRowKeepsTheShownCount)
{
    list.Collapse(a);
    ASSERT_EQ(list.CountItems(), 4);
    EXPECT_EQ(list.RemoveItem(0), a);
    EXPECT_EQ(list.CountItems(), 3);
    EXPECT_EQ(list.FullListCountItems(), 3);
    list.Collapse(c);
    EXPECT_EQ(list.RemoveItem(2), c1);  // hidden: the shown count stays
    EXPECT_EQ(list.CountItems(), 2);
}

TEST_F(ListTest, SelectionFollowsItsRow)
{
    list.Select(4);  // b
    EXPECT_EQ(list.CurrentSelection(), 4);
    EXPECT_TRUE(b->IsSelected());
    EXPECT_EQ(list.CurrentSelection(1), -1);

    list.RemoveItem(1);  // a1, above b
    EXPECT_EQ(list.CurrentSelection(), 3);
    list.AddItem(items.Make("d"));
    EXPECT_EQ(list.ItemAt(list.CurrentSelection()), b);

    list.Select(0);  // single selection: b is no longer selected
    EXPECT_FALSE(b->IsSelected());
    EXPECT_EQ(list.CurrentSelection(), 0);

    // A selected row that gets hidden is deselected; so is a removed one.
    list.Select(2);  // a2x
    ASSERT_EQ(list.ItemAt(2), a2x);
    list.Collapse(a2);
    EXPECT_EQ(list.CurrentSelection(), -1);
    EXPECT_FALSE(a2x->IsSelected());
    list.Select(1);
    list.RemoveItem(1);
    EXPECT_EQ(list.CurrentSelection(), -1);

    list.Select(0);
    list.DeselectAll();
    EXPECT_EQ(list.CurrentSelection(), -1);
}

TEST_F(ListTest, EmptyingOrDestroyingAListSetsItsItemsFree)
{
    list.Select(4);  // b
    list.MakeEmpty();
    EXPECT_FALSE(b->IsSelected());
    EXPECT_EQ(list.Superitem(a1), nullptr);
    EXPECT_FALSE(list.RemoveItem(a)) << "no longer in the list";

    // Every item may join another list, and this one again.
    {
        BOutlineListView other(BRect(0, 0, 100, 100), "other");
        ASSERT_TRUE(other.AddItem(a));
        ASSERT_TRUE(other.AddUnder(a1, a));
        EXPECT_FALSE(list.AddUnder(c1, a)) << "a is in the other list";
        EXPECT_EQ(other.FullListIndexOf(a1), 1);
    }  // gone with a and a1 in it
    ASSERT_TRUE(list.AddItem(a));
    ASSERT_TRUE(list.AddUnder(a1, a));
    ASSERT_TRUE(list.AddItem(c));
    EXPECT_EQ(KitRows(list, false), (std::vector<std::string>{"a", "  a1", "c"}));
}

// --- Through a window and its Qt view ---------------------------------------------------------

// Records the list's selection and invocation messages, with their "index", in arrival order.
class ListWindow : public BWindow {
  public:
    ListWindow() : BWindow(BRect(100, 100, 499, 499), "Outline", B_TITLED_WINDOW, 0)
    {
        list = new BOutlineListView(Bounds(), "list", B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES);
        list->SetInvocationMessage(new BMessage(kInvoked));
        list->SetSelectionMessage(new BMessage(kSelected));
        AddChild(list);  // the window owns the view
    }

    void MessageReceived(BMessage* message) override
    {
        if (message->what != kInvoked && message->what != kSelected) {
            BWindow::MessageReceived(message);
            return;
        }
        int32 index = -2;
        message->FindInt32("index", &index);
        std::lock_guard<std::mutex> lock(mutex_);
        log_.emplace_back(message->what, index);
    }

    std::vector<std::pair<uint32, int32>> TakeLog()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(log_, {});
    }

    BOutlineListView* list;  // owned by the window

  private:
    std::mutex mutex_;
    std::vector<std::pair<uint32, int32>> log_;  // guarded by mutex_
};

class ListWindowTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        kit_testing::EnsureGui();
        window = new ListWindow;  // deletes itself when it quits
        window->Show();
        kit_testing::FlushGui();
        ASSERT_TRUE(kit_testing::IsOnScreen(window));
    }

    void TearDown() override
    {
        if (window->Lock())
            window->Quit();
        kit_testing::FlushGui();
    }

    // Runs `change` on another thread with the window locked, as a search thread would.
    template <class F>
    void FromThread(F&& change)
    {
        std::thread thread([&] {
            ASSERT_TRUE(window->list->LockLooper());
            change(*window->list);
            window->list->UnlockLooper();
        });
        thread.join();
    }

    std::vector<std::string> LockedKitRows(bool shown_only)
    {
        std::vector<std::string> rows;
        FromThread([&](BOutlineListView& list) { rows = KitRows(list, shown_only); });
        return rows;
    }

    Items items;  // declared first: outlives the window's list
    ListWindow* window = nullptr;
};

TEST_F(ListWindowTest, QtRowsMatchTheKitAfterAFlush)
{
    std::vector<BStringItem*> files;
    FromThread([&](BOutlineListView& list) {
        for (int f = 0; f < 50; ++f) {
            BStringItem* file = items.Make("file " + std::to_string(f));
            files.push_back(file);
            list.AddItem(file);
            for (int h = 0; h < 3; ++h)
                list.AddUnder(items.Make("hit " + std::to_string(f) + "." + std::to_string(h)),
                              file);
        }
        list.RemoveItem(files[49]);  // added and removed in one batch
        list.RemoveItem(list.FullListIndexOf(files[10]));
        list.Collapse(files[3]);
        list.AddUnder(items.Make("late hit"), files[3]);  // under a collapsed row
    });
    kit_testing::FlushGui();
    EXPECT_EQ(GuiTexts(kit_testing::GuiRows(window, "list")), LockedKitRows(false));
    EXPECT_EQ(GuiTexts(kit_testing::ShownGuiRows(window, "list")), LockedKitRows(true));
    EXPECT_EQ(kit_testing::GuiRowCount(window, "list"), 48 * 4 + 1);

    // A second batch against rows the GUI already shows.
    FromThread([&](BOutlineListView& list) {
        list.Expand(files[3]);
        list.Collapse(files[0]);
        list.RemoveItem(files[1]);
        list.AddUnder(items.Make("later hit"), files[2]);
    });
    kit_testing::FlushGui();
    EXPECT_EQ(GuiTexts(kit_testing::GuiRows(window, "list")), LockedKitRows(false));
    EXPECT_EQ(GuiTexts(kit_testing::ShownGuiRows(window, "list")), LockedKitRows(true));
    const std::vector<kit_testing::GuiRow> rows = kit_testing::GuiRows(window, "list");
    ASSERT_FALSE(rows.empty());
    EXPECT_FALSE(rows[0].expanded);

    FromThread([](BOutlineListView& list) { list.MakeEmpty(); });
    kit_testing::FlushGui();
    EXPECT_EQ(kit_testing::GuiRowCount(window, "list"), 0);
}

// The GUI paces a stream of changes by its tick; Flush shows the last ones without waiting for
// it. Only the events already posted are handled here, so no tick timer can fire meanwhile.
TEST_F(ListWindowTest, FlushShowsPendingRowsWithoutWaitingForTheTick)
{
    FromThread([&](BOutlineListView& list) {
        for (int f = 0; f < 3; ++f)
            list.AddItem(items.Make("file " + std::to_string(f)));
    });
    kit_testing::FlushGui();
    ASSERT_EQ(kit_testing::GuiRowCount(window, "list"), 3);

    FromThread([&](BOutlineListView& list) { list.AddItem(items.Make("last file")); });
    window->Flush();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(GuiTexts(kit_testing::GuiRows(window, "list")),
              (std::vector<std::string>{"file 0", "file 1", "file 2", "last file"}));
}

TEST_F(ListWindowTest, DoubleClickPostsTheInvocationAfterTheSelection)
{
    FromThread([&](BOutlineListView& list) {
        for (int f = 0; f < 5; ++f)
            list.AddItem(items.Make("row " + std::to_string(f)));
    });
    kit_testing::FlushGui();
    ASSERT_TRUE(kit_testing::DoubleClickRow(window, "list", 2));
    ASSERT_TRUE(kit_testing::WaitForLooper(window));
    EXPECT_EQ(window->TakeLog(),
              (std::vector<std::pair<uint32, int32>>{{kSelected, 2}, {kInvoked, 2}}));

    // Enter on the selected row invokes it too.
    ASSERT_TRUE(kit_testing::PressKey(window, "list", kit_testing::Key::Enter));
    ASSERT_TRUE(kit_testing::WaitForLooper(window));
    EXPECT_EQ(window->TakeLog(), (std::vector<std::pair<uint32, int32>>{{kInvoked, 2}}));
}

TEST_F(ListWindowTest, AClickNamesTheRowNotItsPosition)
{
    std::vector<BStringItem*> rows;
    FromThread([&](BOutlineListView& list) {
        for (int f = 0; f < 5; ++f) {
            rows.push_back(items.Make("row " + std::to_string(f)));
            list.AddItem(rows.back());
        }
    });
    kit_testing::FlushGui();

    // The kit removes the first row; before the GUI hears of it, the user clicks "row 2",
    // the third row on screen.
    FromThread([](BOutlineListView& list) { list.RemoveItem(static_cast<int32>(0)); });
    ASSERT_TRUE(kit_testing::ClickRow(window, "list", 2));
    ASSERT_TRUE(kit_testing::WaitForLooper(window));
    FromThread(
        [&](BOutlineListView& list) { EXPECT_EQ(list.ItemAt(list.CurrentSelection()), rows[2]); });
    EXPECT_EQ(window->TakeLog(), (std::vector<std::pair<uint32, int32>>{{kSelected, 1}}));

    // The selection stays on its row while rows come and go around it.
    FromThread([&](BOutlineListView& list) {
        list.RemoveItem(rows[1]);
        list.AddItem(items.Make("row 5"));
    });
    kit_testing::FlushGui();
    ASSERT_TRUE(kit_testing::PressKey(window, "list", kit_testing::Key::Enter));
    ASSERT_TRUE(kit_testing::WaitForLooper(window));
    EXPECT_EQ(window->TakeLog(), (std::vector<std::pair<uint32, int32>>{{kInvoked, 0}}));
}

TEST_F(ListWindowTest, UserCollapseAndExpandReachTheKit)
{
    BStringItem* file = items.Make("file");
    FromThread([&](BOutlineListView& list) {
        list.AddItem(file);
        list.AddUnder(items.Make("hit 1"), file);
        list.AddUnder(items.Make("hit 2"), file);
        list.AddItem(items.Make("next"));
    });
    kit_testing::FlushGui();
    EXPECT_EQ(kit_testing::ShownGuiRows(window, "list").size(), 4u);

    ASSERT_TRUE(kit_testing::SetRowExpanded(window, "list", 0, false));
    // Selecting the row below, then invoking it: the collapse reaches the kit first, so the
    // shown position the kit reports is the one the user saw.
    ASSERT_TRUE(kit_testing::DoubleClickRow(window, "list", 1));
    ASSERT_TRUE(kit_testing::WaitForLooper(window));
    EXPECT_EQ(window->TakeLog(),
              (std::vector<std::pair<uint32, int32>>{{kSelected, 1}, {kInvoked, 1}}));
    FromThread([&](BOutlineListView& list) {
        EXPECT_FALSE(file->IsExpanded());
        EXPECT_EQ(list.CountItems(), 2);
    });

    ASSERT_TRUE(kit_testing::SetRowExpanded(window, "list", 0, true));
    ASSERT_TRUE(kit_testing::WaitForLooper(window));
    FromThread([&](BOutlineListView& list) { EXPECT_EQ(list.CountItems(), 4); });
    kit_testing::FlushGui();
    EXPECT_EQ(GuiTexts(kit_testing::ShownGuiRows(window, "list")), LockedKitRows(true));
}

TEST_F(ListWindowTest, TheKitSelectsAndTheViewFollows)
{
    FromThread([&](BOutlineListView& list) {
        for (int f = 0; f < 4; ++f)
            list.AddItem(items.Make("row " + std::to_string(f)));
        list.Select(3);
    });
    kit_testing::FlushGui();
    ASSERT_TRUE(kit_testing::WaitForLooper(window));
    EXPECT_EQ(window->TakeLog(), (std::vector<std::pair<uint32, int32>>{{kSelected, 3}}));
    ASSERT_TRUE(kit_testing::PressKey(window, "list", kit_testing::Key::Enter));
    ASSERT_TRUE(kit_testing::WaitForLooper(window));
    EXPECT_EQ(window->TakeLog(), (std::vector<std::pair<uint32, int32>>{{kInvoked, 3}}));
}

TEST_F(ListWindowTest, KeysMoveTheSelectionAndFoldRows)
{
    //  f0 (h0.0, h0.1), f1 (h1.0), f2
    FromThread([&](BOutlineListView& list) {
        for (int f = 0; f < 3; ++f) {
            BStringItem* file = items.Make("f" + std::to_string(f));
            list.AddItem(file);
            for (int h = 0; h < 2 - f; ++h)
                list.AddUnder(items.Make("h" + std::to_string(f) + "." + std::to_string(h)), file);
        }
    });
    kit_testing::FlushGui();
    ASSERT_TRUE(kit_testing::ClickRow(window, "list", 0));
    using kit_testing::Key;
    struct Step {
        Key key;
        int32 selected;  // shown position the kit hears of; -1: no selection message
        int32 shown;     // rows shown afterwards
    };
    const Step steps[] = {
        {Key::Down, 1, 6},     {Key::End, 5, 6},    {Key::Home, 0, 6},
        {Key::Left, -1, 4},  // f0 collapses
        {Key::Down, 1, 4},   // f1
        {Key::Right, 2, 4},  // f1 is expanded already: on to its first row
        {Key::Left, 1, 4},   // a row without rows under it: up to its parent
        {Key::Left, -1, 3},    {Key::Right, -1, 4},  // f1 collapses and expands again
        {Key::PageDown, 3, 4}, {Key::PageUp, 0, 4}, {Key::Up, -1, 4},  // stays on the first row
    };
    ASSERT_TRUE(kit_testing::WaitForLooper(window));
    window->TakeLog();
    for (const Step& step : steps) {
        SCOPED_TRACE(static_cast<int>(&step - steps));
        ASSERT_TRUE(kit_testing::PressKey(window, "list", step.key));
        ASSERT_TRUE(kit_testing::WaitForLooper(window));
        const auto log = window->TakeLog();
        if (step.selected < 0)
            EXPECT_TRUE(log.empty());
        else
            EXPECT_EQ(log, (std::vector<std::pair<uint32, int32>>{{kSelected, step.selected}}));
        FromThread([&](BOutlineListView& list) { EXPECT_EQ(list.CountItems(), step.shown); });
    }
    kit_testing::FlushGui();
    EXPECT_EQ(GuiTexts(kit_testing::ShownGuiRows(window, "list")), LockedKitRows(true));
}

TEST_F(ListWindowTest, TheScrollBarSpansTheShownRows)
{
    std::vector<BStringItem*> files;
    FromThread([&](BOutlineListView& list) {
        for (int f = 0; f < 100; ++f) {
            files.push_back(items.Make("file " + std::to_string(f)));
            list.AddItem(files.back());
            for (int h = 0; h < 4; ++h)
                list.AddUnder(items.Make("hit " + std::to_string(h)), files.back());
        }
    });
    kit_testing::FlushGui();
    const kit_testing::ListScroll all = kit_testing::ListScrollState(window, "list");
    ASSERT_GT(all.maximum, 0);
    ASSERT_EQ((all.maximum + all.page) % 500, 0) << "every row is as high as the others";
    const int row_height = (all.maximum + all.page) / 500;

    FromThread([&](BOutlineListView& list) {
        for (BStringItem* file : files)
            list.Collapse(file);
    });
    kit_testing::FlushGui();
    const kit_testing::ListScroll collapsed = kit_testing::ListScrollState(window, "list");
    EXPECT_EQ(collapsed.maximum + collapsed.page, 100 * row_height);
    // Clicking the last row scrolls it into view, at the very bottom.
    ASSERT_TRUE(kit_testing::ClickRow(window, "list", 99));
    ASSERT_TRUE(kit_testing::WaitForLooper(window));
    EXPECT_EQ(kit_testing::ListScrollState(window, "list").value, collapsed.maximum);
    FromThread([&](BOutlineListView& list) {
        EXPECT_EQ(list.ItemAt(list.CurrentSelection()), files[99]);
    });

    FromThread([](BOutlineListView& list) { list.MakeEmpty(); });
    kit_testing::FlushGui();
    const kit_testing::ListScroll empty = kit_testing::ListScrollState(window, "list");
    EXPECT_EQ(empty.maximum, 0);
    EXPECT_EQ(empty.value, 0);
}

TEST_F(ListWindowTest, InputAboutRowsOfAnEmptiedListNamesNoRow)
{
    FromThread([&](BOutlineListView& list) {
        for (int f = 0; f < 5; ++f)
            list.AddItem(items.Make("old " + std::to_string(f)));
    });
    kit_testing::FlushGui();
    // The kit empties and refills the list; before the view hears of it, the user clicks an
    // old row, at the position a new row now has.
    FromThread([&](BOutlineListView& list) {
        list.MakeEmpty();
        for (int f = 0; f < 5; ++f)
            list.AddItem(items.Make("new " + std::to_string(f)));
    });
    ASSERT_TRUE(kit_testing::ClickRow(window, "list", 2));
    ASSERT_TRUE(kit_testing::WaitForLooper(window));
    FromThread([](BOutlineListView& list) { EXPECT_EQ(list.CurrentSelection(), -1); });
    EXPECT_TRUE(window->TakeLog().empty());

    kit_testing::FlushGui();
    ASSERT_TRUE(kit_testing::ClickRow(window, "list", 2));
    ASSERT_TRUE(kit_testing::WaitForLooper(window));
    FromThread([](BOutlineListView& list) {
        EXPECT_EQ(TextOf(list.ItemAt(list.CurrentSelection())), "new 2");
    });
}

TEST_F(ListWindowTest, ARemovedRowsTextLastsUntilTheViewLetsGoOfIt)
{
    auto gone = std::make_unique<BStringItem>("gone soon");
    FromThread([&](BOutlineListView& list) {
        list.AddItem(items.Make("kept"));
        list.AddItem(gone.get());
    });
    kit_testing::FlushGui();
    // The item is deleted as soon as its row is out of the kit's list; the view, not told yet,
    // still paints the row.
    FromThread([&](BOutlineListView& list) { list.RemoveItem(gone.get()); });
    gone.reset();
    const std::string picture =
        testing::TempDir() + "/outline-list-gone." + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(kit_testing::Grab(window, picture.c_str()));
    std::remove(picture.c_str());
    kit_testing::FlushGui();
    EXPECT_EQ(GuiTexts(kit_testing::GuiRows(window, "list")), std::vector<std::string>{"kept"});
}

}  // namespace
