// Windows and views: state changed from any thread reaches the widgets, windows never freeze one
// another, the window manager's requests, and resizing.
#include <gtest/gtest.h>

#include <QWidget>
#include <atomic>
#include <deque>
#include <thread>

#include "platform/appkit/AppDefs.h"
#include "platform/interface/BButton.h"
#include "platform/interface/BTextControl.h"
#include "platform/interface/BView.h"
#include "platform/interface/internal/GuiWindows.h"
#include "platform/interface/internal/WindowMirror.h"
#include "platform/testing/KitTesting.h"
#include "tests/platform/KitWindowProbe.h"

namespace {

// Drives real windows from the test thread and compares two sides of each: the kit's own state,
// read under the window's lock, and the Qt widgets, read through kit_testing once pending GUI work
// has run. Changes travel both ways: setters called under the lock must reach the widgets, while
// clicks, close requests and a resized Qt window must reach the window's handlers. The fixture
// keeps each window it makes in windows_ and quits it in TearDown, so a test whose window quits by
// itself has to take it off that list. Kit coordinates are units of 1.5 pixels.
constexpr uint32 kPressed = 'prsd';

class WindowTest : public testing::Test {
  protected:
    void SetUp() override { kit_testing::EnsureGui(); }
    // Release comes before Lock so that a window still held in its blocking handler, say after a
    // failed ASSERT, is let go before its lock is asked for. Quit is called with the lock held and
    // the window is not touched afterwards, since quitting deletes it.
    void TearDown() override
    {
        for (KitWindowProbe* window : windows_) {
            window->Release();
            if (window->Lock())
                window->Quit();
        }
    }
    // The returned pointer is borrowed: TearDown quits the window through windows_. A test that
    // lets its window quit earlier must remove the entry, or TearDown would call into a deleted
    // object.
    KitWindowProbe* Make(const char* title, uint32 flags = 0, std::atomic<bool>* deleted = nullptr)
    {
        auto* window = new KitWindowProbe(BRect(100, 100, 399, 299), title, flags, deleted);
        windows_.push_back(window);  // the kit deletes it when it quits
        return window;
    }
    // Deletion flags that outlive the test body (windows quit in TearDown write them).
    std::atomic<bool>* Flag() { return &flags_.emplace_back(false); }

    // A deque keeps its elements in place when it grows at the end, so pointers handed out by
    // Flag() stay valid after later calls. A vector would have to move its atomics, which cannot
    // be moved.
    std::deque<std::atomic<bool>> flags_;
    std::vector<KitWindowProbe*> windows_;
};

TEST_F(WindowTest, ViewsChangedFromAnotherThreadUnderTheLockShowOnTheWidgets)
{
    KitWindowProbe* window = Make("changes");
    auto* button = new BButton(BRect(10, 20, 109, 49), "button", "Before", new BMessage(kPressed));
    auto* field = new BTextControl(BRect(10, 60, 209, 89), "field", "Label:", "old", nullptr);
    window->AddChild(button);  // the window owns both
    window->AddChild(field);
    window->Show();

    // One LockLooper covers both views, as they hang in the same window. A failed ASSERT in here
    // only leaves the lambda; the test body goes on to the join.
    std::thread other([&] {
        ASSERT_TRUE(button->LockLooper());
        // Qt takes a lone ampersand in a button's text as the mark of a shortcut key, so this
        // label shows whether the text arrives literally.
        button->SetLabel("After & more");
        button->SetEnabled(false);
        button->MoveTo(20, 30);
        field->SetText("new");
        button->UnlockLooper();
    });
    // The test thread runs no GUI events while it waits here, so the setters must return without
    // needing any; FlushGui then brings the widgets up to date.
    other.join();

    kit_testing::FlushGui();
    const kit_testing::WidgetInfo shown = kit_testing::Inspect(window, "button");
    EXPECT_EQ(shown.text, "After & more");
    EXPECT_FALSE(shown.enabled);
    // 1.5 pixels a unit, both edges inclusive: (20,30)-(119,59) is 100 x 30 units.
    EXPECT_EQ(shown.x, 30);
    EXPECT_EQ(shown.y, 45);
    EXPECT_EQ(shown.width, 150);
    EXPECT_EQ(shown.height, 45);
    EXPECT_EQ(kit_testing::Inspect(window, "field").text, "new");
    EXPECT_EQ(kit_testing::ShownFrame(window), BRect(100, 100, 399, 299));
    EXPECT_TRUE(kit_testing::IsOnScreen(window));
    EXPECT_EQ(kit_testing::ShownTitle(window), "changes");
}

TEST_F(WindowTest, AWindowBlockedInAHandlerDoesNotFreezeAnother)
{
    KitWindowProbe* busy = Make("busy");
    KitWindowProbe* free = Make("free");
    free->AddChild(new BButton(BRect(10, 10, 109, 39), "button", "Press", new BMessage(kPressed)));
    busy->Show();
    free->Show();

    ASSERT_EQ(busy->PostMessage(kBlockHere), B_OK);
    // Clicking before the handler has really blocked would prove nothing, so the test waits for
    // the probe to report it.
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return busy->blocked.load(); }));

    ASSERT_TRUE(kit_testing::Click(free, "button"));
    EXPECT_EQ(free->Codes(), std::vector<uint32>{kPressed})
        << "the free window answered its button";
    ASSERT_TRUE(free->Lock());
    free->SetTitle("still alive");
    free->Unlock();
    EXPECT_EQ(kit_testing::ShownTitle(free), "still alive");

    // The busy window must finish its handler before either window is asked which thread its
    // messages were handled on.
    busy->Release();
    ASSERT_TRUE(kit_testing::WaitForLooper(busy));
    EXPECT_FALSE(busy->HandledOffItsThread());
    EXPECT_FALSE(free->HandledOffItsThread());
}

TEST_F(WindowTest, FlagsDecideTheWindowManagersControls)
{
    struct Case {
        uint32 flags;
        bool close, zoom, resize;
    };
    // Each row switches off only what its flags name: B_NOT_CLOSABLE alone leaves zoom and resize,
    // and the third row leaves only close.
    const Case cases[] = {
        {0, true, true, true},
        {B_NOT_CLOSABLE, false, true, true},
        {B_NOT_ZOOMABLE | B_NOT_RESIZABLE, true, false, false},
        {B_NOT_CLOSABLE | B_NOT_ZOOMABLE, false, false, true},
    };
    for (const Case& c : cases) {
        KitWindowProbe* window = Make("flags", c.flags);
        window->Show();
        EXPECT_EQ(kit_testing::HasCloseControl(window), c.close) << c.flags;
        EXPECT_EQ(kit_testing::HasZoomControl(window), c.zoom) << c.flags;
        EXPECT_EQ(kit_testing::IsResizable(window), c.resize) << c.flags;
    }
}

TEST_F(WindowTest, TheCloseControlAsksTheWindowUnlessItIsNotClosable)
{
    KitWindowProbe* fixed = Make("fixed", B_NOT_CLOSABLE);
    fixed->Show();
    kit_testing::RequestClose(fixed);
    // Waiting for the looper gives a wrongly sent quit request time to be counted; without it the
    // zero below could just mean "not yet".
    ASSERT_TRUE(kit_testing::WaitForLooper(fixed));
    EXPECT_EQ(fixed->quit_requests, 0);
    EXPECT_TRUE(kit_testing::IsOnScreen(fixed));

    std::atomic<bool>* refusing_deleted = Flag();
    KitWindowProbe* refusing = Make("refusing", 0, refusing_deleted);
    refusing->allow_quit = false;
    refusing->Show();
    kit_testing::RequestClose(refusing);
    ASSERT_TRUE(kit_testing::WaitForLooper(refusing));
    EXPECT_EQ(refusing->quit_requests, 1);
    EXPECT_FALSE(*refusing_deleted);

    std::atomic<bool>* closing_deleted = Flag();
    KitWindowProbe* closing = Make("closing", 0, closing_deleted);
    // Taken off before the close request, because the window is deleted once it agrees to quit.
    // From then on its end is read from the flag, which the fixture owns.
    windows_.pop_back();  // it goes by itself
    closing->Show();
    kit_testing::RequestClose(closing);
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return closing_deleted->load(); }));
    EXPECT_FALSE(kit_testing::IsOnScreen(closing)) << "its Qt window went with it";
}

TEST_F(WindowTest, ChildrenFollowTheirParentsSizeAsTheirResizingModesSay)
{
    KitWindowProbe* window = Make("resizing");
    // The parent fills the 300 x 200 unit window and follows all its sides, so the window's growth
    // reaches the children unchanged.
    auto* parent = new BView(BRect(0, 0, 299, 199), "parent", B_FOLLOW_ALL_SIDES, B_FRAME_EVENTS);
    struct Case {
        const char* name;
        uint32 mode;
        BRect after;  // when the parent grows by (100, 50)
    };
    const BRect start(10, 10, 59, 39);
    // All children start from the same rectangle, so only the mode makes the difference. With
    // growth (100, 50), following right and bottom moves the view by all of it, 10 to 110 and 10
    // to 60; centring moves it by half, 10 to 60 and 10 to 35; following opposite sides stretches
    // it, 59 to 159 and 39 to 89.
    const Case cases[] = {
        {"none", B_FOLLOW_NONE, BRect(10, 10, 59, 39)},
        {"left top", B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 59, 39)},
        {"right bottom", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(110, 60, 159, 89)},
        {"all sides", B_FOLLOW_ALL_SIDES, BRect(10, 10, 159, 89)},
        {"left right", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 10, 159, 39)},
        {"centre", B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(60, 35, 109, 64)},
    };
    for (const Case& c : cases)
        parent->AddChild(new BView(start, c.name, c.mode, 0));
    window->AddChild(parent);
    window->Show();

    // The user drags the window larger (the window manager resizes the Qt window).
    kit_testing::FlushGui();
    // Resizing the Qt widget itself sends the change from the widget to the window, the opposite
    // way to ResizeTo.
    QWidget* top = kit_internal::GuiWindows::Find(window)->Widget();
    top->resize(top->width() + 150, top->height() + 75);  // 100 x 50 units
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return !window->Resizes().empty(); }));
    // A BRect's width is right minus left, one less than the units it covers: 300 units give 299,
    // and 100 more give 399.
    EXPECT_EQ(window->Resizes().back(), std::make_pair(399.0f, 249.0f));

    ASSERT_TRUE(window->Lock());
    EXPECT_EQ(window->Frame(), BRect(100, 100, 499, 349));
    EXPECT_EQ(parent->Frame(), BRect(0, 0, 399, 249));
    for (const Case& c : cases)
        EXPECT_EQ(window->FindView(c.name)->Frame(), c.after) << c.name;
    window->Unlock();

    kit_testing::FlushGui();
    const kit_testing::WidgetInfo all = kit_testing::Inspect(window, "all sides");
    EXPECT_EQ(all.width, 225);   // 150 units
    EXPECT_EQ(all.height, 120);  // 80 units
}

TEST_F(WindowTest, ViewsAreNamedAndFilledWithTheirColourAndALaterSiblingLiesAbove)
{
    KitWindowProbe* window = Make("views");
    auto* below = new BView(BRect(0, 0, 99, 99), "below", B_FOLLOW_NONE, 0);
    auto* above = new BView(BRect(50, 50, 149, 149), "above", B_FOLLOW_NONE, 0);
    above->SetViewColor(10, 20, 30);
    window->AddChild(below);
    window->AddChild(above);
    window->Show();
    kit_testing::FlushGui();

    // These points are in pixels: 30 is unit 20, in `below` only; 90 is unit 60, where both views
    // lie; 180 is unit 120, in `above` only.
    EXPECT_EQ(kit_testing::ViewNameAt(window, 30, 30), "below");
    EXPECT_EQ(kit_testing::ViewNameAt(window, 90, 90), "above");
    QWidget* top = kit_internal::GuiWindows::Find(window)->Widget();
    QWidget* widget = top->findChild<QWidget*>("above");
    ASSERT_NE(widget, nullptr);
    // Qt paints the palette's Window colour behind a plain widget only when autoFillBackground is
    // on, so both are checked.
    EXPECT_TRUE(widget->autoFillBackground());
    EXPECT_EQ(widget->palette().color(QPalette::Window), QColor(10, 20, 30));

    // A view taken out of the window takes its widget along, and comes back with a new one.
    ASSERT_TRUE(window->Lock());
    // RemoveChild hands the view back without deleting it, which is why the same pointer can be
    // added again below.
    ASSERT_TRUE(window->RemoveChild(above));
    window->Unlock();
    EXPECT_FALSE(kit_testing::Inspect(window, "above").exists);
    EXPECT_EQ(kit_testing::ViewNameAt(window, 90, 90), "below");
    ASSERT_TRUE(window->Lock());
    window->AddChild(above, below);  // before `below`: under it now
    window->Unlock();
    EXPECT_TRUE(kit_testing::Inspect(window, "above").exists);
    EXPECT_EQ(kit_testing::ViewNameAt(window, 90, 90), "below");
    EXPECT_EQ(kit_testing::ViewNameAt(window, 180, 180), "above");  // outside `below`
}

}  // namespace
