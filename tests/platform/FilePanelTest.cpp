// The file panel as a user drives it: listing, moving between folders, typing a path, choosing,
// the selection hook, the views an application adds to, and the panel's life next to the
// application's.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/appkit/AppDefs.h"
#include "platform/appkit/BApplication.h"
#include "platform/appkit/BLooper.h"
#include "platform/appkit/BMessage.h"
#include "platform/interface/BButton.h"
#include "platform/interface/BView.h"
#include "platform/interface/BWindow.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BFilePanel.h"
#include "platform/storage/BPath.h"
#include "platform/testing/KitTesting.h"
#include "tests/support/TempTree.h"

namespace {

using kit_testing::Key;

constexpr const char* kList = "entry list";
constexpr const char* kPathField = "folder path";

// Collects what reaches it, for the test's thread to read.
class RecordingLooper : public BLooper {
  public:
    RecordingLooper() : BLooper("panel target") {}
    // Runs on this looper's own thread while the test polls Messages from another, hence the
    // mutex.
    void MessageReceived(BMessage* message) override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // A copy is stored, so the record does not depend on the message living on after this
        // call.
        messages_.push_back(*message);
    }
    // Returns a copy made under the mutex, so the caller can go through it while more messages
    // arrive.
    std::vector<BMessage> Messages()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return messages_;
    }

  private:
    std::mutex mutex_;
    std::vector<BMessage> messages_;  // guarded by mutex_
};

// Records each hook call as the panel's window thread sees it.
class RecordingPanel : public BFilePanel {
  public:
    struct Selection {
        bool on_window_thread = false;
        bool locked = false;
        std::vector<std::string> paths;  // what GetNextSelectedRef walked
    };

    RecordingPanel(BLooper* target, const entry_ref* start, uint32 flavors, BMessage* message)
        : BFilePanel(B_OPEN_PANEL, target, start, flavors, false, message, nullptr, false, true)
    {
    }

    // Walks the selection from inside the hook, as an application would, and keeps the thread and
    // lock state for the test to check. Failures are recorded here and judged later on the test's
    // thread.
    void SelectionChanged() override
    {
        Selection seen;
        seen.on_window_thread = Window()->Thread() == find_thread(nullptr);
        seen.locked = Window()->IsLocked();
        // The walk goes on from wherever the last one stopped, so it is put back to the start
        // first. It ends at the end again, which is why a test must call Rewind before walking the
        // selection itself.
        Rewind();
        entry_ref ref;
        while (GetNextSelectedRef(&ref) == B_OK)
            seen.paths.push_back(ref.FullPath());
        // The mutex is taken after the calls into the panel are done, so it is never held while
        // the panel works and guards nothing but the list.
        std::lock_guard<std::mutex> guard(mutex_);
        selections_.push_back(seen);
    }
    // Counted rather than flagged, so that a test can tell a second hiding from the first and
    // notice one reported twice.
    void WasHidden() override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        ++hidden_;
    }

    std::vector<Selection> Selections()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return selections_;
    }
    int TimesHidden()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return hidden_;
    }

  private:
    std::mutex mutex_;
    std::vector<Selection> selections_;  // guarded by mutex_
    int hidden_ = 0;                     // guarded by mutex_
};

// Reads the rows from the widgets and not from the panel's own data, so a comparison also covers
// what the user sees. Folders are shown with a '/' at the end.
std::vector<std::string> ShownTexts(BWindow* window)
{
    std::vector<std::string> texts;
    for (const kit_testing::GuiRow& row : kit_testing::ShownGuiRows(window, kList))
        texts.push_back(row.text);
    return texts;
}

// Folders come first, and a link to a folder counts as one; a broken link is listed among the
// files. Within each group the order is by character code: '.' comes before capitals and capitals
// before small letters, so "Zeta/" stands ahead of "alpha/". The tests click rows by index into
// this list, such as 2 for alpha/, 3 for beta/, 6 for A.txt and 7 for b.txt, so a new entry in
// SetUp shifts those numbers.
const std::vector<std::string> kRootListing = {
    ".hidden-dir/", "Zeta/", "alpha/", "beta/",       "link-to-alpha/",
    ".dotfile",     "A.txt", "b.txt",  "broken-link", "c.txt",
};
const std::vector<std::string> kAlphaListing = {"sub/", "inner.txt"};

// Three threads meet in these tests: the test's, which also drives the GUI, the panel window's and
// the target's. Results therefore arrive some time after an action, and the helpers wait for a
// state instead of reading it at once.
class FilePanelTest : public testing::Test {
  protected:
    void SetUp() override
    {
        kit_testing::EnsureGui();
        tree_.dir("alpha/sub");
        tree_.file("alpha/inner.txt", "x");
        tree_.dir("beta");
        tree_.dir("Zeta");
        tree_.dir(".hidden-dir");
        tree_.file("A.txt", "a");
        tree_.file("b.txt", "b");
        tree_.file("c.txt", "c");
        tree_.file(".dotfile", "d");
        tree_.link("link-to-alpha", tree_.path("alpha"));
        // Nothing named "missing" is ever created, which is what makes this link broken.
        tree_.link("broken-link", tree_.path("missing"));
        target_ = new RecordingLooper;  // the kit deletes it when it quits
        target_->Run();
    }
    void TearDown() override
    {
        // No hook of the recording subclass may still be running when it goes.
        if (window_ != nullptr)
            kit_testing::WaitForLooper(window_);
        // The panel goes before the target it was given, so it is never left holding a looper that
        // has been deleted.
        panel_.reset();  // quits the panel's window, which still exists
        if (target_->Lock())
            target_->Quit();
    }

    // Starts the panel in the tree's root without showing it. When no message is given, a choice
    // arrives as B_REFS_RECEIVED, the code WaitForChoice expects by default; a message passed in
    // brings its own code.
    void MakePanel(uint32 flavors, BMessage* message = nullptr)
    {
        entry_ref start;
        ASSERT_EQ(BEntry(tree_.root().c_str()).GetRef(&start), B_OK);
        panel_ = std::make_unique<RecordingPanel>(target_, &start, flavors, message);
        window_ = panel_->Window();
        ASSERT_NE(window_, nullptr);
    }
    void ShowAndWaitFor(const std::vector<std::string>& rows)
    {
        panel_->Show();
        // The window comes up some time after Show, so the rows are compared only once it is on
        // screen.
        ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return kit_testing::IsOnScreen(window_); }));
        ASSERT_TRUE(WaitForRows(rows));
    }
    bool WaitForRows(const std::vector<std::string>& rows)
    {
        // Polls until the rows match or the wait gives up. The EXPECT after it then prints both
        // lists, which a bare false would not tell.
        const bool same = kit_testing::RunGuiUntil([&] { return ShownTexts(window_) == rows; });
        EXPECT_EQ(ShownTexts(window_), rows);
        return same;
    }
    // Settles every message already posted to the panel and to the target, and the widgets.
    void Settle()
    {
        // The order matters: the panel may post to the target while it works through its own
        // messages, so the panel is emptied first, then the target, and the widgets last. Tests
        // rely on this to show that something did not happen.
        ASSERT_TRUE(kit_testing::WaitForLooper(window_));
        ASSERT_TRUE(kit_testing::WaitForLooper(target_));
        kit_testing::FlushGui();
    }
    // A path that could not be made has a null Path(), which must not go into a std::string, so it
    // becomes an empty one.
    std::string PanelDirectory()
    {
        entry_ref ref;
        panel_->GetPanelDirectory(&ref);
        BPath path(&ref);
        return path.Path() != nullptr ? path.Path() : "";
    }
    std::string ShownPath() { return kit_testing::Inspect(window_, kPathField).text; }
    void TypePath(const std::string& path)
    {
        // Typing adds to the text already in the field, which shows the current folder, so that
        // has to go first.
        ASSERT_TRUE(kit_testing::ClearText(window_, kPathField));
        ASSERT_TRUE(kit_testing::TypeText(window_, kPathField, path));
        ASSERT_TRUE(kit_testing::PressKey(window_, kPathField, Key::Enter));
    }
    // Waits for the n-th message at the target; returns the paths of its "refs".
    std::vector<std::string> WaitForChoice(size_t n, uint32 what = B_REFS_RECEIVED)
    {
        std::vector<std::string> paths;
        // The target's messages are never cleared, so n counts from 1 over the whole test: a
        // second choice is n = 2, found at index 1. When the wait fails, returning here keeps the
        // index below within the list.
        if (!kit_testing::RunGuiUntil([&] { return target_->Messages().size() >= n; })) {
            ADD_FAILURE() << "no choice reached the target";
            return paths;
        }
        const BMessage message = target_->Messages()[n - 1];
        EXPECT_EQ(message.what, what);
        entry_ref ref;
        for (int32 i = 0; message.FindRef("refs", i, &ref) == B_OK; ++i)
            paths.push_back(ref.FullPath());
        return paths;
    }

    TempTree tree_;
    RecordingLooper* target_ = nullptr;  // not owned: a running looper
    std::unique_ptr<RecordingPanel> panel_;
    BWindow* window_ = nullptr;  // the panel's; not owned
};

TEST_F(FilePanelTest, StartsHiddenThenListsFoldersFirstEachByNameWithHiddenEntries)
{
    MakePanel(B_DIRECTORY_NODE);
    // Gives a window that wrongly showed itself the chance to appear before the check that it is
    // hidden.
    kit_testing::FlushGui();
    EXPECT_FALSE(kit_testing::IsOnScreen(window_));
    EXPECT_FALSE(panel_->IsShowing());

    ShowAndWaitFor(kRootListing);
    EXPECT_TRUE(panel_->IsShowing());
    EXPECT_EQ(kit_testing::ShownTitle(window_), "Open");
    EXPECT_TRUE(kit_testing::HasCloseControl(window_));
    EXPECT_TRUE(kit_testing::IsResizable(window_));
    EXPECT_EQ(ShownPath(), tree_.root());
    EXPECT_EQ(PanelDirectory(), tree_.root());

    // Showing again reads the folder afresh.
    tree_.dir("gamma");
    tree_.file("d.txt", "d");
    panel_->Show();
    std::vector<std::string> fresh = kRootListing;
    // Index 4 is the place behind "beta/" and ahead of "link-to-alpha/"; "d.txt" sorts after
    // "c.txt" and goes to the end.
    fresh.insert(fresh.begin() + 4, "gamma/");
    fresh.push_back("d.txt");
    WaitForRows(fresh);
}

TEST_F(FilePanelTest, DoubleClickEntersFoldersAndLinksToThemAndParentGoesBackUp)
{
    MakePanel(B_DIRECTORY_NODE);
    ShowAndWaitFor(kRootListing);

    ASSERT_TRUE(kit_testing::DoubleClickRow(window_, kList, 2));  // alpha/
    ASSERT_TRUE(WaitForRows(kAlphaListing));
    EXPECT_EQ(ShownPath(), tree_.path("alpha"));
    EXPECT_EQ(PanelDirectory(), tree_.path("alpha"));

    ASSERT_TRUE(kit_testing::DoubleClickRow(window_, kList, 1));  // inner.txt: a file stays
    // Nothing is expected to change, so there is no state to wait for. Settling first gives a
    // wrong move or message the time to show itself.
    Settle();
    EXPECT_EQ(ShownTexts(window_), kAlphaListing);
    EXPECT_TRUE(target_->Messages().empty());

    ASSERT_TRUE(kit_testing::Click(window_, "parent button"));
    ASSERT_TRUE(WaitForRows(kRootListing));
    EXPECT_EQ(ShownPath(), tree_.root());

    ASSERT_TRUE(kit_testing::DoubleClickRow(window_, kList, 4));  // link-to-alpha/
    ASSERT_TRUE(WaitForRows(kAlphaListing));
    // The panel keeps the path by which the folder was entered and does not replace it by the
    // link's target, though the rows are those of alpha.
    EXPECT_EQ(PanelDirectory(), tree_.path("link-to-alpha"));

    // At the root there is nowhere further up.
    panel_->SetPanelDirectory("/");
    Settle();
    EXPECT_EQ(PanelDirectory(), "/");
    EXPECT_FALSE(kit_testing::Inspect(window_, "parent button").enabled);
    panel_->SetPanelDirectory(tree_.root().c_str());
    Settle();
    // The button has to come back once there is a parent again; being disabled at "/" must not
    // stick.
    EXPECT_TRUE(kit_testing::Inspect(window_, "parent button").enabled);
}

TEST_F(FilePanelTest, TypedPathGoesToAFolderOrSelectsAFileAndABadPathChangesNothing)
{
    MakePanel(B_DIRECTORY_NODE);
    ShowAndWaitFor(kRootListing);

    TypePath(tree_.path("alpha"));
    ASSERT_TRUE(WaitForRows(kAlphaListing));
    EXPECT_EQ(PanelDirectory(), tree_.path("alpha"));
    // Enter belongs to the field: it does not also press the default button.
    Settle();
    EXPECT_TRUE(target_->Messages().empty());
    EXPECT_TRUE(kit_testing::IsOnScreen(window_));

    // One path that does not exist, one link that leads nowhere and one relative path that cannot
    // be found from alpha. None of them may move the panel.
    for (const std::string& bad :
         {tree_.path("missing"), tree_.path("broken-link"), std::string("no/such/place")}) {
        SCOPED_TRACE(bad);
        TypePath(bad);
        Settle();
        EXPECT_EQ(PanelDirectory(), tree_.path("alpha"));
        EXPECT_EQ(ShownTexts(window_), kAlphaListing);
    }

    TypePath("sub/..");  // relative to the folder shown
    Settle();
    // Going into sub and back out ends in alpha, and the path reported holds no trace of the
    // "sub/.." typed.
    EXPECT_EQ(PanelDirectory(), tree_.path("alpha"));

    // Earlier folder changes may have called the hook too, so the test waits for a call beyond
    // those counted so far instead of for a fixed number.
    const size_t selections_before = panel_->Selections().size();
    TypePath(tree_.path("b.txt"));
    ASSERT_TRUE(WaitForRows(kRootListing));
    ASSERT_TRUE(
        kit_testing::RunGuiUntil([&] { return panel_->Selections().size() > selections_before; }));
    EXPECT_EQ(panel_->Selections().back().paths, std::vector<std::string>{tree_.path("b.txt")});
    // The field shows the folder that holds the file, not the file's path as it was typed.
    EXPECT_EQ(ShownPath(), tree_.root());
}

TEST_F(FilePanelTest, EachSelectionCallsTheHookOnTheWindowThreadWithTheSelectedEntry)
{
    MakePanel(B_DIRECTORY_NODE);
    ShowAndWaitFor(kRootListing);

    ASSERT_TRUE(kit_testing::ClickRow(window_, kList, 6));  // A.txt
    // Waiting for exactly one call also shows that opening and listing the folder did not call the
    // hook.
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return panel_->Selections().size() == 1; }));
    ASSERT_TRUE(kit_testing::ClickRow(window_, kList, 3));  // beta/
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return panel_->Selections().size() == 2; }));

    const std::vector<RecordingPanel::Selection> seen = panel_->Selections();
    EXPECT_EQ(seen[0].paths, std::vector<std::string>{tree_.path("A.txt")});
    // The list holds beta alone: the second click replaced the first selection and did not add to
    // it.
    EXPECT_EQ(seen[1].paths, std::vector<std::string>{tree_.path("beta")});
    for (const RecordingPanel::Selection& selection : seen) {
        EXPECT_TRUE(selection.on_window_thread);
        EXPECT_TRUE(selection.locked);
    }

    // The walk is over once the one entry has been given; Rewind starts it again.
    entry_ref ref;
    // The hook's own walk had already reached the end, so without this the next call would find
    // nothing.
    panel_->Rewind();
    ASSERT_EQ(panel_->GetNextSelectedRef(&ref), B_OK);
    EXPECT_EQ(ref.FullPath(), tree_.path("beta"));
    EXPECT_NE(panel_->GetNextSelectedRef(&ref), B_OK);

    // Leaving the folder leaves nothing selected, and the hook hears of it.
    ASSERT_TRUE(kit_testing::Click(window_, "parent button"));
    // The wait asks for at least three calls and the check looks at the last one, so it does not
    // matter how many the folder change makes.
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return panel_->Selections().size() >= 3; }));
    EXPECT_TRUE(panel_->Selections().back().paths.empty());
    panel_->Rewind();
    EXPECT_NE(panel_->GetNextSelectedRef(&ref), B_OK);
}

TEST_F(FilePanelTest, ChoosingAFolderDeliversItToTheTargetAndHidesThePanel)
{
    MakePanel(B_DIRECTORY_NODE);
    ShowAndWaitFor(kRootListing);

    ASSERT_TRUE(kit_testing::ClickRow(window_, kList, 3));  // beta/
    // The selection is handled on the window's thread. The hook's call shows that it has taken
    // effect, so the button cannot be pressed ahead of it.
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return panel_->Selections().size() == 1; }));
    ASSERT_TRUE(kit_testing::Click(window_, "default button"));
    EXPECT_EQ(WaitForChoice(1), std::vector<std::string>{tree_.path("beta")});
    EXPECT_TRUE(kit_testing::RunGuiUntil([&] { return !kit_testing::IsOnScreen(window_); }));
    EXPECT_FALSE(panel_->IsShowing());
    EXPECT_EQ(panel_->TimesHidden(), 1);
}

TEST_F(FilePanelTest, ChoosingWithNoFolderSelectedDeliversTheCurrentFolder)
{
    MakePanel(B_DIRECTORY_NODE, new BMessage('pick'));
    ShowAndWaitFor(kRootListing);

    // Nothing selected.
    ASSERT_TRUE(kit_testing::Click(window_, "default button"));
    // The message given to the panel keeps its code 'pick', and the chosen folder is added to it
    // as "refs".
    EXPECT_EQ(WaitForChoice(1, 'pick'), std::vector<std::string>{tree_.root()});

    // A file selected counts as nothing for a folder chooser.
    ShowAndWaitFor(kRootListing);
    ASSERT_TRUE(kit_testing::ClickRow(window_, kList, 7));  // b.txt
    // The first choice was made without selecting a row, so this click makes the first hook call
    // of the test.
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return panel_->Selections().size() == 1; }));
    ASSERT_TRUE(kit_testing::Click(window_, "default button"));
    EXPECT_EQ(WaitForChoice(2, 'pick'), std::vector<std::string>{tree_.root()});
}

TEST_F(FilePanelTest, AFileChooserEntersAChosenFolderAndDeliversAChosenFile)
{
    MakePanel(B_FILE_NODE);
    ShowAndWaitFor(kRootListing);

    ASSERT_TRUE(kit_testing::ClickRow(window_, kList, 2));  // alpha/
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return panel_->Selections().size() == 1; }));
    ASSERT_TRUE(kit_testing::Click(window_, "default button"));
    ASSERT_TRUE(WaitForRows(kAlphaListing));
    // The new rows can be on screen before a wrongly sent choice has reached the target, so the
    // queues are emptied before the check that nothing came.
    Settle();
    EXPECT_TRUE(target_->Messages().empty());
    EXPECT_TRUE(kit_testing::IsOnScreen(window_));

    const size_t selections_before = panel_->Selections().size();
    ASSERT_TRUE(kit_testing::ClickRow(window_, kList, 1));  // inner.txt
    // Entering alpha may have called the hook, so a call newer than the count taken above is what
    // tells that inner.txt is selected.
    ASSERT_TRUE(
        kit_testing::RunGuiUntil([&] { return panel_->Selections().size() > selections_before; }));
    ASSERT_TRUE(kit_testing::Click(window_, "default button"));
    EXPECT_EQ(WaitForChoice(1), std::vector<std::string>{tree_.path("alpha/inner.txt")});
}

TEST_F(FilePanelTest, CancelAndTheCloseControlHideThePanelWithoutEndingIt)
{
    MakePanel(B_DIRECTORY_NODE);
    ShowAndWaitFor(kRootListing);
    ASSERT_TRUE(kit_testing::Click(window_, "cancel button"));
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return !kit_testing::IsOnScreen(window_); }));
    EXPECT_FALSE(panel_->IsShowing());
    EXPECT_EQ(panel_->TimesHidden(), 1);

    ShowAndWaitFor(kRootListing);
    kit_testing::RequestClose(window_);
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return !kit_testing::IsOnScreen(window_); }));
    // Lets the target work through whatever was posted to it, since an empty list proves nothing
    // while messages are still on the way.
    Settle();
    EXPECT_FALSE(panel_->IsShowing());
    EXPECT_EQ(panel_->TimesHidden(), 2);
    EXPECT_TRUE(target_->Messages().empty());

    // Still alive: it opens again.
    ShowAndWaitFor(kRootListing);
}

TEST_F(FilePanelTest, AnApplicationCanAddAButtonBesideCancelAndRelabelThePanel)
{
    MakePanel(B_DIRECTORY_NODE);
    // As an application does right after making its panel: lock, add, unlock, then relabel.
    BButton* added = nullptr;
    // The window must be locked while its views are looked up, measured and added to; the
    // relabelling after Unlock goes through the panel and the window without it.
    ASSERT_TRUE(window_->Lock());
    BView* background = window_->ChildAt(0);
    BView* cancel = window_->FindView("cancel button");
    ASSERT_NE(background, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(background->Bounds(), window_->Bounds());
    // The background grows with the window, so a button placed in it keeps to the corner named by
    // its resizing mode: Cancel to the right bottom, the added one to the left bottom.
    EXPECT_EQ(background->ResizingMode(), B_FOLLOW_ALL_SIDES);
    EXPECT_EQ(cancel->ResizingMode(), static_cast<uint32>(B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM));
    BRect frame = cancel->Frame();
    // Moves a copy of Cancel's frame to 10 units from the left edge. With bounds starting at 0 and
    // Cancel at 200, say, the shift is -190; both edges take it, so the width stays the same.
    const float shift = background->Bounds().left + 10 - frame.left;
    frame.left += shift;
    frame.right += shift;
    added = new BButton(frame, "added button", "Select File", new BMessage('seFi'),
                        B_FOLLOW_LEFT | B_FOLLOW_BOTTOM);
    background->AddChild(added);  // the panel's view owns it
    window_->Unlock();
    panel_->SetButtonLabel(B_DEFAULT_BUTTON, "Select Directory");
    window_->SetTitle("Choose a folder");

    ShowAndWaitFor(kRootListing);
    EXPECT_EQ(kit_testing::ShownTitle(window_), "Choose a folder");
    const kit_testing::WidgetInfo shown = kit_testing::Inspect(window_, "added button");
    const kit_testing::WidgetInfo cancel_shown = kit_testing::Inspect(window_, "cancel button");
    const kit_testing::WidgetInfo default_shown = kit_testing::Inspect(window_, "default button");
    EXPECT_TRUE(shown.visible);
    EXPECT_TRUE(shown.label_fits);
    EXPECT_EQ(shown.y, cancel_shown.y);
    // The added button ends before Cancel begins, and the default button lies to the right of
    // Cancel, so the three stand side by side without covering each other.
    EXPECT_LT(shown.x + shown.width, cancel_shown.x);
    EXPECT_EQ(cancel_shown.text, "Cancel");
    EXPECT_EQ(default_shown.text, "Select Directory");
    EXPECT_TRUE(default_shown.label_fits);
    EXPECT_GT(default_shown.x, cancel_shown.x);
}

// The panel's window quits with the application, shown or not, and the panel object deleted
// afterwards does not touch it.
TEST(FilePanelLifeTest, QuitsWithTheApplicationAndIsDeletedSafelyAfterwards)
{
    // Both cases matter, because a window that was never shown has to agree to the quit and go
    // away just like one on screen.
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "never shown");
        auto app = std::make_unique<BApplication>("application/x-vnd.trovex-panel-test");
        auto* panel = new BFilePanel(B_OPEN_PANEL, nullptr, nullptr, B_DIRECTORY_NODE);
        bool was_on_screen = false;
        kit_testing::RunOnGuiSoon([&] {
            if (shown) {
                panel->Show();
                // The quit is held back until the window is really up; otherwise the shown case
                // could turn into the hidden one.
                was_on_screen = kit_testing::RunGuiUntil(
                    [&] { return kit_testing::IsOnScreen(panel->Window()); });
            }
            be_app->PostMessage(B_QUIT_REQUESTED);
        });
        // Should the panel refuse to quit, Run would never return: end it by force instead, so
        // the test fails rather than hangs.
        std::mutex mutex;
        std::condition_variable returned;
        bool run_returned = false;
        bool forced = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> guard(mutex);
            // With a condition given, wait_for returns that condition's value, so an early notify
            // is not missed and a stray wake-up does not end the wait. False here means that 20
            // seconds went by with Run still going.
            if (!returned.wait_for(guard, std::chrono::seconds(20), [&] { return run_returned; })) {
                forced = true;
                // Released before the application is locked, so this thread never holds both and
                // the main thread can still take the mutex when Run returns.
                guard.unlock();
                if (app->Lock())
                    app->Quit();
            }
        });
        app->Run();
        {
            std::lock_guard<std::mutex> guard(mutex);
            // Set under the mutex so that the watchdog cannot miss it between testing the
            // condition and going to sleep.
            run_returned = true;
        }
        returned.notify_all();
        // The watchdog uses app and writes forced, so it must have ended before forced is read and
        // the application is destroyed.
        watchdog.join();
        EXPECT_FALSE(forced) << "the panel's window did not agree to the application's quit";
        EXPECT_EQ(was_on_screen, shown);
        EXPECT_EQ(app->CountWindows(), 0);
        // By now the window has gone with the application's quit, so this deletes the panel object
        // after its window, the order the test is about.
        delete panel;
        app.reset();
    }
}

}  // namespace
