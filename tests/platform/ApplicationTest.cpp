// The application: its messages wait for Run, quitting goes through every window on its own
// thread, and entries dropped or named on the command line arrive as one B_REFS_RECEIVED.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/appkit/AppDefs.h"
#include "platform/appkit/BApplication.h"
#include "platform/testing/KitTesting.h"
#include "tests/platform/KitWindowProbe.h"
#include "tests/support/TempTree.h"

namespace {

// The first test posts this before Run, to see whether it is handled too early.
constexpr uint32 kNote = 'note';

// Its hooks run inside Run on the main thread, and the tests read the fields from GUI callbacks or
// after Run has returned, so plain members do without a lock.
class RecordingApp : public BApplication {
  public:
    RecordingApp() : BApplication("application/x-vnd.trovex-app-test") {}
    void MessageReceived(BMessage* message) override
    {
        // Once true this stays true. A note handled before the test sets running leaves it false,
        // which is how too early a delivery shows.
        if (message->what == kNote)
            note_while_running = note_while_running || running;
        BApplication::MessageReceived(message);
    }
    void RefsReceived(BMessage* message) override
    {
        std::vector<std::string> paths;
        entry_ref ref;
        // FindRef fails at the first index past the last entry, which ends the loop. A message
        // without refs would therefore still be recorded, as an empty list.
        for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; ++i)
            paths.push_back(ref.FullPath());
        // One list goes in per message, so refs.size() counts messages and not entries.
        refs.push_back(paths);
    }
    bool running = false;                        // main thread only
    bool note_while_running = false;             // main thread only
    std::vector<std::vector<std::string>> refs;  // main thread only
};

// A window that notes on which thread it was asked to quit.
class QuitProbe : public KitWindowProbe {
  public:
    QuitProbe(const char* title, std::atomic<bool>* deleted, std::atomic<int>* asks = nullptr)
        : KitWindowProbe(BRect(10, 10, 109, 109), title, 0, deleted), asks_(asks)
    {
    }
    bool QuitRequested() override
    {
        // find_thread(nullptr) names the calling thread. Both checks come before the base class
        // gives its answer, so they hold for a refusal as well.
        asked_on_own_thread = find_thread(nullptr) == Thread() && IsLocked();
        // The counter belongs to the test because the window may be deleted before the count is
        // read.
        if (asks_ != nullptr)
            ++*asks_;
        return KitWindowProbe::QuitRequested();
    }
    std::atomic<bool> asked_on_own_thread{false};

  private:
    std::atomic<int>* asks_;  // outlives the window
};

class ApplicationTest : public testing::Test {
  protected:
    void SetUp() override { app_ = new RecordingApp; }
    void TearDown() override { delete app_; }
    RecordingApp* app_ = nullptr;
};

TEST_F(ApplicationTest, AMessagePostedBeforeRunWaitsForRun)
{
    ASSERT_EQ(app_->PostMessage(kNote), B_OK);
    // The condition never holds, so the GUI runs until the limit of 50 is used up. A note handled
    // in that time would find running still false.
    kit_testing::RunGuiUntil([] { return false; }, 50);  // the GUI runs, the application does not
    app_->running = true;
    // The quit request is posted after the note and so stands behind it in the queue: the note is
    // handled first.
    kit_testing::RunOnGuiSoon([this] { app_->PostMessage(B_QUIT_REQUESTED); });
    app_->Run();
    EXPECT_TRUE(app_->note_while_running);
}

TEST_F(ApplicationTest, AQuitRequestAsksEveryWindowOnItsOwnThreadAndRunEndsWhenAllHaveGone)
{
    std::atomic<bool> shown_deleted{false}, hidden_deleted{false};
    auto* shown = new QuitProbe("shown", &shown_deleted);
    auto* hidden = new QuitProbe("hidden", &hidden_deleted);  // never shown: no thread yet
    shown->Show();
    EXPECT_TRUE(hidden->IsHidden());
    EXPECT_EQ(app_->CountWindows(), 2);
    // The request waits in the queue until Run starts on the next line.
    ASSERT_EQ(app_->PostMessage(B_QUIT_REQUESTED), B_OK);
    app_->Run();
    EXPECT_TRUE(shown_deleted);
    EXPECT_TRUE(hidden_deleted);
    EXPECT_EQ(app_->CountWindows(), 0);
}

TEST_F(ApplicationTest, AWindowThatRefusesKeepsTheApplicationRunning)
{
    std::atomic<bool> deleted{false};
    std::atomic<int> asks{0};
    auto* window = new QuitProbe("stubborn", &deleted, &asks);
    window->allow_quit = false;
    window->Show();
    bool still_running = false;
    kit_testing::RunOnGuiSoon([&] {
        app_->PostMessage(B_QUIT_REQUESTED);
        ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return asks == 1; }));
        ASSERT_TRUE(kit_testing::WaitForLooper(app_));  // the refusal has been handled
        // The window refused, so it still exists and may be read. After the second quit request
        // below it may be deleted at any moment, so nothing touches it from there on.
        EXPECT_TRUE(window->asked_on_own_thread);
        still_running = !deleted;
        window->allow_quit = true;
        app_->PostMessage(B_QUIT_REQUESTED);
    });
    app_->Run();
    EXPECT_TRUE(still_running);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(asks, 2) << "asked once more, then it quit";
}

TEST_F(ApplicationTest, QuitEndsRunWithoutAskingTheWindows)
{
    std::atomic<bool> deleted{false};
    auto* window = new QuitProbe("told", &deleted);
    // A window that was asked would refuse, so its deletion shows that Quit did not depend on its
    // answer.
    window->allow_quit = false;
    window->Show();
    kit_testing::RunOnGuiSoon([this] { app_->Quit(); });
    app_->Run();
    EXPECT_TRUE(deleted);
}

TEST_F(ApplicationTest, DroppedAndNamedEntriesArriveAsOneRefsMessageInOrder)
{
    TempTree tree;
    const std::string a = tree.dir("a");
    const std::string b = tree.file("b.txt", "b");
    std::atomic<bool> deleted{false};
    auto* window = new QuitProbe("target", &deleted);
    window->Show();
    kit_testing::RunOnGuiSoon([&] {
        // b is dropped before a, so a kit that sorted the entries would fail the comparison at the
        // end.
        kit_testing::DropPaths(window, {b, a});
        ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return app_->refs.size() == 1; }));
        const std::string missing = tree.root() + "/missing";
        // The count of 5 includes the program's name. That name, the flag and the missing path are
        // left out, which leaves a and then b.
        const char* argv[] = {"trovex", a.c_str(), "--flag", missing.c_str(), b.c_str()};
        app_->DeliverArgumentsAsRefs(5, argv);
        ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return app_->refs.size() == 2; }));
        const char* nothing[] = {"trovex", missing.c_str()};
        // The quit request is posted after this call, so a message wrongly posted here would be
        // handled before Run returns and would make the size 3.
        app_->DeliverArgumentsAsRefs(2, nothing);
        app_->PostMessage(B_QUIT_REQUESTED);
    });
    app_->Run();
    ASSERT_EQ(app_->refs.size(), 2u) << "an argument list naming nothing posts nothing";
    EXPECT_EQ(app_->refs[0], (std::vector<std::string>{b, a}));
    EXPECT_EQ(app_->refs[1], (std::vector<std::string>{a, b}));
}

}  // namespace
