// Alerts: Go blocks its caller, on a window's thread or on the main thread, until a button of the
// real, application-modal alert is pressed; nothing else freezes meanwhile.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <atomic>

#include "platform/appkit/AppDefs.h"
#include "platform/appkit/BApplication.h"
#include "platform/interface/BAlert.h"
#include "platform/interface/BButton.h"
#include "platform/interface/internal/AlertDialog.h"
#include "platform/testing/KitTesting.h"
#include "tests/platform/KitWindowProbe.h"

namespace {

// Checks that an alert holds up the code that called Go and nothing more. A probe window asks its
// question from its message handler, on its own thread, while the test runs the GUI, looks at the
// open alert and presses a button. The main-thread test queues the button press before it calls
// Go, since Go does not return until a button is pressed. Automatic answers and the record of
// answered alerts are shared by the whole process, so TearDown resets them after the windows have
// quit.
constexpr uint32 kAsk = 'ask ';
constexpr uint32 kPressed = 'prsd';
constexpr uint32 kNote = 'note';

class AlertTest : public testing::Test {
  protected:
    void SetUp() override { kit_testing::EnsureGui(); }
    void TearDown() override
    {
        for (KitWindowProbe* window : windows_) {
            if (window->Lock())
                window->Quit();
        }
        kit_testing::SetAlertAutoAnswer(std::nullopt);
        // The call is made for its side effect: taking the record empties it, so the next test
        // starts with none.
        kit_testing::TakeAnsweredAlerts();
    }
    // A window that asks a two-button question each time it gets kAsk and keeps the answer.
    KitWindowProbe* Asker()
    {
        auto* window = new KitWindowProbe(BRect(50, 50, 249, 149), "asker");
        // The handler runs on the asker's thread and stays inside Go until a button is pressed, so
        // the window handles no further message before then.
        window->on_message = [this](BMessage* message) {
            if (message->what == kAsk)
                answer_ = (new BAlert("Question", "Go on?", "No", "Yes", nullptr, B_WIDTH_AS_USUAL,
                                      B_INFO_ALERT))
                              ->Go();
        };
        windows_.push_back(window);
        window->Show();
        return window;
    }
    // The start value is no button index, so it shows that no answer has come yet. It is atomic
    // because the asker's thread writes it while the test reads it.
    std::atomic<int32> answer_{-100};
    // The windows are kept here so that TearDown can quit them even when an assertion ends a test
    // early.
    std::vector<KitWindowProbe*> windows_;
};

TEST_F(AlertTest, GoOnAWindowThreadWaitsForTheButtonWhileOtherWindowsWorkOn)
{
    KitWindowProbe* asker = Asker();
    auto* other = new KitWindowProbe(BRect(300, 50, 499, 149), "other");
    other->AddChild(new BButton(BRect(10, 10, 109, 39), "button", "Press", new BMessage(kPressed)));
    windows_.push_back(other);
    other->Show();

    // PostMessage returns without waiting for the handler; a direct call to Go here would block
    // the test itself.
    ASSERT_EQ(asker->PostMessage(kAsk), B_OK);
    ASSERT_TRUE(kit_testing::RunGuiUntil([] { return !kit_testing::OpenAlerts().empty(); }));
    const std::vector<kit_testing::AlertInfo> open = kit_testing::OpenAlerts();
    // This stops the test unless there is exactly one alert, which makes the index below valid and
    // ties the dialog taken from Open to the same alert.
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].title, "Question");
    EXPECT_EQ(open[0].text, "Go on?");
    EXPECT_EQ(open[0].buttons, (std::vector<std::string>{"No", "Yes"}));
    kit_internal::AlertDialog* dialog = kit_internal::AlertDialog::Open().back();
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    ASSERT_NE(dialog->findChild<QLabel*>("alert icon"), nullptr)
        << "an information alert shows its icon";
    EXPECT_FALSE(dialog->findChild<QLabel*>("alert icon")->pixmap().isNull());
    const std::vector<std::string> titles = kit_testing::OnScreenWindowTitles();
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Question"), titles.end());

    // The other window keeps handling its messages and its widgets keep answering.
    ASSERT_TRUE(kit_testing::Click(other, "button"));
    ASSERT_TRUE(kit_testing::WaitForLooper(other));
    EXPECT_EQ(other->Codes(), std::vector<uint32>{kPressed});
    EXPECT_EQ(answer_, -100) << "the asking window is still waiting";

    ASSERT_TRUE(kit_testing::PressAlertButton(1));
    // The asker is finished only when Go has returned and the handler has stored the answer, so
    // answer_ is read after this wait. Buttons count from 0, which makes Yes number 1.
    ASSERT_TRUE(kit_testing::WaitForLooper(asker));
    EXPECT_EQ(answer_, 1);
    EXPECT_TRUE(kit_testing::OpenAlerts().empty());
}

TEST_F(AlertTest, EscapeAnswersWithTheLastButton)
{
    KitWindowProbe* asker = Asker();
    ASSERT_EQ(asker->PostMessage(kAsk), B_OK);
    ASSERT_TRUE(kit_testing::RunGuiUntil([] { return !kit_testing::OpenAlerts().empty(); }));
    // The key goes straight to the dialog. With the buttons No and Yes the last one has index 1,
    // so Escape gives the same answer as pressing Yes.
    QTest::keyClick(kit_internal::AlertDialog::Open().back(), Qt::Key_Escape);
    ASSERT_TRUE(kit_testing::WaitForLooper(asker));
    EXPECT_EQ(answer_, 1);
}

TEST_F(AlertTest, GoOnTheMainThreadRunsTheGuiAndHoldsTheApplicationsMessages)
{
    class NoteApp : public BApplication {
      public:
        NoteApp() : BApplication("application/x-vnd.trovex-alert-test") {}
        void MessageReceived(BMessage* message) override
        {
            // The note is counted on arrival, so the count tells whether the application has
            // handled its message yet.
            if (message->what == kNote)
                ++notes;
            BApplication::MessageReceived(message);
        }
        std::atomic<int> notes{0};
    };
    auto* app = new NoteApp;

    // Before Run: Go shows the alert and returns the button pressed.
    kit_testing::RunOnGuiSoon([] { EXPECT_TRUE(kit_testing::PressAlertButton(0)); });
    // The press was queued first and runs while Go is waiting. With the two calls the other way
    // round, nothing would press the button.
    EXPECT_EQ((new BAlert("Before", "Run has not started", "OK", "Cancel"))->Go(), 0);

    bool note_waited = false;
    int32 answer = -1;
    // This task runs once Run is going. It posts the note and queues the inner task before calling
    // Go, so the inner task runs while the alert is open: there it sees the count still at 0 and
    // presses B, button 1.
    kit_testing::RunOnGuiSoon([&] {
        ASSERT_EQ(app->PostMessage(kNote), B_OK);
        kit_testing::RunOnGuiSoon([&] {
            note_waited = app->notes == 0;
            EXPECT_TRUE(kit_testing::PressAlertButton(1));
        });
        answer = (new BAlert("During", "Run is going", "A", "B", "C"))->Go();
        // With Go finished, the held message is delivered. The quit request is posted after this
        // wait so that the note is handled before Run ends.
        EXPECT_TRUE(kit_testing::RunGuiUntil([&] { return app->notes == 1; }));
        app->PostMessage(B_QUIT_REQUESTED);
    });
    app->Run();
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(note_waited) << "the application's message waited for Go to return";
    EXPECT_EQ(app->notes, 1);
    delete app;
}

TEST_F(AlertTest, AnAutoAnswerRecordsEachAlertAndShowsNothing)
{
    // The answer 5 is beyond the buttons of both alerts and is cut to the last one: index 0 for
    // the alert with one button, index 1 for the one with two.
    kit_testing::SetAlertAutoAnswer(5);
    EXPECT_EQ((new BAlert("One", "first", "OK"))->Go(), 0) << "clamped to the buttons there are";
    EXPECT_EQ((new BAlert("Two", "second", "A", "B"))->Go(), 1);
    EXPECT_TRUE(kit_testing::OpenAlerts().empty());
    const std::vector<kit_testing::AlertInfo> answered = kit_testing::TakeAnsweredAlerts();
    ASSERT_EQ(answered.size(), 2u);
    EXPECT_EQ(answered[0].title, "One");
    EXPECT_EQ(answered[1].buttons, (std::vector<std::string>{"A", "B"}));
    // The first call handed over the record and emptied it, so a second one finds nothing.
    EXPECT_TRUE(kit_testing::TakeAnsweredAlerts().empty());
}

}  // namespace
