// Starting and cancelling searches from the options window, as a user does it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "options/HWindowControl.h"
#include "options/OptionsMessages.h"
#include "platform/interface/BMenuItem.h"
#include "platform/testing/KitTesting.h"
#include "search/state/SearchState.h"
#include "tests/support/OptionsWindowFixture.h"

using namespace trovex::run;

namespace {

// Each test gets a window over a tree with three hits: one in a.c and two on a single line of
// sub/b.h. The tests type, click and then wait for the window, and judge the outcome by the rows
// of the result list, the alerts answered since they were last taken, the enabled controls and
// current_search_number. A search changes these from its own thread, so the order is click, wait,
// then check.
class OptionsCommandsTest : public OptionsWindowFixture {
  protected:
    void SetUp() override
    {
        tree_.file("a.c", "needle\n");
        // Lies in a subfolder and has two hits on one line, so the number of rows shows both that
        // subfolders are searched and that each hit gets its own row.
        tree_.file("sub/b.h", "two needle needle\n");
        MakeWindow();
        ShowWindow();
    }

    // Types into a field the way a user replaces its text.
    void Type(const char* field, const std::string& text)
    {
        ASSERT_TRUE(kit_testing::ClearText(window_, field));
        // An empty text leaves the field cleared, which is how the cases with an empty search
        // string and an empty folder are made.
        if (!text.empty()) {
            ASSERT_TRUE(kit_testing::TypeText(window_, field, text));
        }
    }
    // The label is copied while the window is locked, because a search that ends may change it as
    // soon as the lock is given up. EXPECT is used since ASSERT cannot stand in a function that
    // returns a value.
    std::string ButtonLabel()
    {
        EXPECT_TRUE(window_->Lock());
        std::string label = window_->begin_button->Label();
        window_->Unlock();
        return label;
    }
    // Also true straight away when a click was refused and no search runs. It therefore does not
    // prove that a search took place; tests that need that look at the rows or at
    // current_search_number.
    bool WaitForIdle()
    {
        return kit_testing::RunGuiUntil([&] {
            kit_testing::FlushGui();
            return kit_testing::Inspect(window_, kBeginButtonName).text == "Begin" &&
                   kit_testing::Inspect(window_, kSearchTextName).enabled;
        });
    }
    // Reads all twelve controls under one lock, so the list shows a single moment. The tests
    // compare it by position with written-out lists: file_scope_text is the eleventh entry and
    // begin_button the last. A control added or moved here has to be added or moved in those lists
    // too.
    std::vector<bool> EnabledStates()
    {
        std::vector<bool> states;
        EXPECT_TRUE(window_->Lock());
        states = {window_->history_bar->IsEnabled(),
                  window_->search_text->IsEnabled(),
                  window_->directory_text->IsEnabled(),
                  window_->subdirectory_checkbox->IsEnabled(),
                  window_->ignore_case_checkbox->IsEnabled(),
                  window_->regex_checkbox->IsEnabled(),
                  window_->whole_word_checkbox->IsEnabled(),
                  window_->skip_filtered_checkbox->IsEnabled(),
                  window_->directory_button->IsEnabled(),
                  window_->limit_scope_checkbox->IsEnabled(),
                  window_->file_scope_text->IsEnabled(),
                  window_->begin_button->IsEnabled()};
        window_->Unlock();
        return states;
    }
};

TEST_F(OptionsCommandsTest, BeginSearchesTheTypedDirectoryAndComesBack)
{
    Type(kSearchTextName, "needle");
    Type(kDirectoryTextName, tree_.root());
    ASSERT_TRUE(kit_testing::Click(window_, kBeginButtonName));
    ASSERT_TRUE(WaitForIdle());
    // A file gives one row for its name and one for each hit: 2 for a.c and 3 for sub/b.h.
    EXPECT_EQ(harness_.GuiRows().size(), 5u);
    // The one false is file_scope_text, which is greyed in this window even when no search runs.
    EXPECT_EQ(EnabledStates(), (std::vector<bool>{true, true, true, true, true, true, true, true,
                                                  true, true, false, true}));
    ASSERT_TRUE(window_->Lock());
    // A search that starts puts its folder at the top of the history; the tests of refused
    // searches rely on this to show that nothing began.
    EXPECT_STREQ(window_->history_menu->ItemAt(0)->Label(), tree_.root().c_str());
    window_->Unlock();
    EXPECT_TRUE(kit_testing::TakeAnsweredAlerts().empty());
}

TEST_F(OptionsCommandsTest, RefusesSearchStringsThatDoNotFit)
{
    struct Case {
        std::string text;
        const char* alert;  // null: accepted
    };
    // The length is counted in bytes, and the cases sit on both sides of each limit: 1 is refused
    // and 2 accepted, 254 accepted and 255 refused. The two-byte character would be refused if
    // characters were counted.
    const Case cases[] = {
        {"", "Invalid search string"},
        {"x", "Invalid search string"},
        {"\xc3\xa9", nullptr},  // one character, two bytes
        {"ab", nullptr},
        {std::string(254, 'a'), nullptr},
        {std::string(255, 'a'), "Search string too long"},
    };
    Type(kDirectoryTextName, tree_.root());
    for (const Case& c : cases) {
        Type(kSearchTextName, c.text);
        ASSERT_TRUE(kit_testing::Click(window_, kBeginButtonName));
        // The click has to be handled by the window before its alerts are taken, or an alert could
        // be missed here and counted for the next case.
        ASSERT_TRUE(kit_testing::WaitForLooper(window_));
        // The accepted strings start real searches, during which the fields are disabled and the
        // next case could not be typed.
        ASSERT_TRUE(WaitForIdle());
        std::vector<kit_testing::AlertInfo> alerts = kit_testing::TakeAnsweredAlerts();
        if (c.alert == nullptr) {
            EXPECT_TRUE(alerts.empty()) << c.text.size() << " bytes";
        } else {
            // Stops the test when there is no alert, since alerts[0] is read next.
            ASSERT_EQ(alerts.size(), 1u) << c.text.size() << " bytes";
            EXPECT_EQ(alerts[0].title, "Error");
            EXPECT_EQ(alerts[0].text, c.alert);
            EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"OK"}));
        }
    }

    // The last case left 255 bytes in the field. It needs a valid string again, so that the
    // extension list is the only thing left to refuse.
    Type(kSearchTextName, "needle");
    ASSERT_TRUE(window_->Lock());
    // Set through the window and not typed, because the field is greyed.
    window_->file_scope_text->SetText(std::string(300, 'c').c_str());
    window_->Unlock();
    ASSERT_TRUE(kit_testing::Click(window_, kBeginButtonName));
    ASSERT_TRUE(kit_testing::WaitForLooper(window_));
    std::vector<kit_testing::AlertInfo> alerts = kit_testing::TakeAnsweredAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].text, "Extension list too long");
    EXPECT_EQ(ButtonLabel(), "Begin");
}

TEST_F(OptionsCommandsTest, AnInvalidRegularExpressionIsRefusedBeforeAnythingStarts)
{
    struct Case {
        std::string pattern;
        bool whole_word;
        const char* alert;
    };
    // Offsets count from 0 in the text as typed. "needle(" is 7 bytes long, so offset 7 is its
    // end, where the closing parenthesis is missed; in "x[z-a]" offset 4 is the 'a' that ends the
    // range; in "a)(b" the stray parenthesis is at 1.
    const Case cases[] = {
        {"needle(", false, "missing closing parenthesis at offset 7"},
        {"x[z-a]", false, "range out of order in character class at offset 4"},
        {"ab\\", false, "\\ at end of pattern at offset 3"},
        {"a{2,1}", false, "numbers out of order in {} quantifier at offset 5"},
        // Balanced only by the whole-word wrapping: refused at the user's own offset.
        {"a)(b", true, "unmatched closing parenthesis at offset 1"},
    };
    Type(kDirectoryTextName, tree_.root());
    ASSERT_TRUE(kit_testing::Click(window_, kRegexCheckBoxName));
    // Read once before the loop and not renewed, so every refused pattern is held against the same
    // number.
    const int64_t searches = current_search_number();
    for (const Case& c : cases) {
        // A click toggles the box, so it is clicked only when its state differs from what the case
        // wants. Here that happens once, for the last case, and the box then stays ticked to the
        // end of the test.
        if (c.whole_word != kit_testing::Inspect(window_, kWholeWordCheckBoxName).checked) {
            ASSERT_TRUE(kit_testing::Click(window_, kWholeWordCheckBoxName));
        }
        Type(kSearchTextName, c.pattern);
        ASSERT_TRUE(kit_testing::Click(window_, kBeginButtonName));
        ASSERT_TRUE(kit_testing::WaitForLooper(window_));
        std::vector<kit_testing::AlertInfo> alerts = kit_testing::TakeAnsweredAlerts();
        ASSERT_EQ(alerts.size(), 1u) << c.pattern;
        EXPECT_EQ(alerts[0].title, "Error");
        EXPECT_EQ(alerts[0].text, std::string("Invalid regular expression: ") + c.alert);
        EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"OK"}));
        EXPECT_EQ(current_search_number(), searches) << c.pattern << ": nothing started";
        EXPECT_EQ(ButtonLabel(), "Begin");
        ASSERT_TRUE(window_->Lock());
        // Had a search begun, tree_.root() would be on top instead.
        EXPECT_STREQ(window_->history_menu->ItemAt(0)->Label(), default_start_directory())
            << c.pattern << ": the history is as it was";
        window_->Unlock();
    }

    // The same text as a literal is a string like any other; a valid pattern searches.
    ASSERT_TRUE(kit_testing::Click(window_, kRegexCheckBoxName));
    Type(kSearchTextName, "a)(b");
    ASSERT_TRUE(kit_testing::Click(window_, kBeginButtonName));
    ASSERT_TRUE(WaitForIdle());
    // Exactly one more than before the loop: the text that was refused as a pattern starts a
    // search as a literal.
    EXPECT_EQ(current_search_number(), searches + 1);
    ASSERT_TRUE(kit_testing::Click(window_, kRegexCheckBoxName));
    Type(kSearchTextName, "ne+dle");
    ASSERT_TRUE(kit_testing::Click(window_, kBeginButtonName));
    ASSERT_TRUE(WaitForIdle());
    // "ne+dle" takes one or more 'e', so it finds each "needle". Whole word is still on, which
    // drops none of them, as each stands between spaces or line ends. That gives the same five
    // rows as the literal search.
    EXPECT_EQ(harness_.GuiRows().size(), 5u);
    EXPECT_TRUE(kit_testing::TakeAnsweredAlerts().empty());
}

TEST_F(OptionsCommandsTest, WhileSearchingOnlyCancelIsEnabledAndCancelComesBack)
{
    std::string huge = tree_.file("huge/zeros.c", "needle\n");
    ASSERT_EQ(truncate(huge.c_str(), 1LL << 40) == 0 || truncate(huge.c_str(), 64LL << 30) == 0,
              true);
    Type(kSearchTextName, "needle");
    Type(kDirectoryTextName, tree_.path("huge"));
    ASSERT_TRUE(kit_testing::Click(window_, kBeginButtonName));
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return ButtonLabel() == "Cancel"; }));
    // The one true is begin_button, which has to stay usable because it is now the way to cancel.
    EXPECT_EQ(EnabledStates(), (std::vector<bool>{false, false, false, false, false, false, false,
                                                  false, false, false, false, true}));

    // Waits for the file name and its hit before cancelling, so the rows compared below are sure
    // to have been found.
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return harness_.KitRows().size() >= 2; }));
    ASSERT_TRUE(kit_testing::Click(window_, kBeginButtonName));  // reads "Cancel"
    ASSERT_TRUE(WaitForIdle());
    // Cancel keeps what was found up to then.
    EXPECT_EQ(harness_.KitRows(), (std::vector<std::string>{huge, "\t   1   needle"}));

    // Begin again at once: the new search runs alone and the old thread's late 'halt' does not
    // end it early.
    Type(kDirectoryTextName, tree_.root() + "/sub");
    ASSERT_TRUE(kit_testing::Click(window_, kBeginButtonName));
    ASSERT_TRUE(WaitForIdle());
    // The rows of the cancelled search are gone, and the line with two hits is listed twice, once
    // for each.
    EXPECT_EQ(harness_.KitRows(),
              (std::vector<std::string>{tree_.path("sub/b.h"), "\t   1   two needle needle",
                                        "\t   1   two needle needle"}));
}

TEST_F(OptionsCommandsTest, AFullListIsReportedOnceWhenTheSearchEnds)
{
    for (int i = 0; i < 5; ++i)
        tree_.file("more/m" + std::to_string(i) + ".c", "needle\n");
    // Has to be set before the search begins. Five files with one hit each would give 10 rows, a
    // name and a hit for each, so two files already use up the limit of 4.
    set_match_list_limit(4);
    Type(kSearchTextName, "needle");
    Type(kDirectoryTextName, tree_.path("more"));
    ASSERT_TRUE(kit_testing::Click(window_, kBeginButtonName));
    ASSERT_TRUE(WaitForIdle());
    stop_search_and_wait();  // the thread has ended, its 'halt' is queued
    // Lets the window handle that message before the alerts are counted, so a second warning
    // raised by it would show up as two.
    ASSERT_TRUE(kit_testing::WaitForLooper(window_));
    EXPECT_EQ(harness_.KitRows().size(), 4u);
    std::vector<kit_testing::AlertInfo> alerts = kit_testing::TakeAnsweredAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Warning");
    EXPECT_EQ(alerts[0].text, "Too many matches: the list shows only part of them");
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"OK"}));
}

TEST_F(OptionsCommandsTest, EnterInTheSearchFieldOnlyCopiesTheText)
{
    // The number before the key press; the same number afterwards shows that Enter began nothing,
    // even a search that was over at once.
    const int64_t searches = current_search_number();
    Type(kSearchTextName, "typed");
    ASSERT_TRUE(kit_testing::PressKey(window_, kSearchTextName, kit_testing::Key::Enter));
    ASSERT_TRUE(kit_testing::WaitForLooper(window_));
    // Enter alone carries the text from the field into search_string.
    EXPECT_STREQ(search_string, "typed");
    EXPECT_EQ(ButtonLabel(), "Begin");
    EXPECT_EQ(current_search_number(), searches) << "no search started";
}

TEST_F(OptionsCommandsTest, AChosenDirectoryReplacesTheFieldAndLeavesTheHistory)
{
    {
        // The window's thread shares selected_path, so it is written under its lock. The inner
        // block gives the lock up before the message is posted, so the window need not wait for
        // it.
        std::lock_guard<std::mutex> guard(selected_path_lock);
        selected_path = tree_.root().c_str();
    }
    // The message carries no path, so selected_path must be in place before it is posted.
    window_->PostMessage(kMsgDirectoryChosen);
    ASSERT_TRUE(kit_testing::WaitForLooper(window_));
    ASSERT_TRUE(window_->Lock());
    EXPECT_STREQ(window_->directory_text->Text(), tree_.root().c_str());
    EXPECT_STREQ(window_->history_menu->ItemAt(0)->Label(), default_start_directory())
        << "choosing does not touch the history";
    window_->Unlock();
}

TEST_F(OptionsCommandsTest, AStartFolderThatCannotBeOpenedIsReportedOnceWhenTheSearchEnds)
{
    // A path too long for one line keeps its start and its end.
    std::string long_missing =
        tree_.root() + "/" + std::string(40, 'x') + "/" + std::string(40, 'y') + "/gone";
    struct Case {
        const char* what;
        std::string typed;
        std::string shown;  // empty: no alert
    };
    // The long path is cut to 64 characters: the first 30, three dots and the last 31. The two
    // runs of 40 letters make sure that it is longer than that.
    std::vector<Case> cases = {
        {"a missing folder", tree_.path("missing"), tree_.path("missing")},
        {"a file", tree_.path("a.c"), tree_.path("a.c")},
        {"an empty field", "", ""},
        {"a relative path, shown as typed", "no/such/dir", "no/such/dir"},
        {"a long path", long_missing,
         long_missing.substr(0, 30) + "..." + long_missing.substr(long_missing.size() - 31)},
        {"a folder that opens", tree_.root(), ""},
    };
    if (geteuid() != 0) {  // the superuser reads every folder
        std::string locked = tree_.dir("locked");
        // With no permission bits left, the folder exists but cannot be listed.
        chmod(locked.c_str(), 0);
        cases.push_back({"a folder that may not be read", locked, locked});
    }
    Type(kSearchTextName, "needle");
    for (const Case& c : cases) {
        Type(kDirectoryTextName, c.typed);
        ASSERT_TRUE(kit_testing::Click(window_, kBeginButtonName));
        ASSERT_TRUE(WaitForIdle()) << c.what;
        // Waiting for the thread also means that the phase read below is the final one.
        stop_search_and_wait();  // the thread has ended, its 'halt' is queued
        ASSERT_TRUE(kit_testing::WaitForLooper(window_));
        std::vector<kit_testing::AlertInfo> alerts = kit_testing::TakeAnsweredAlerts();
        EXPECT_EQ(search_progress().phase == SearchProgress::Phase::kNoFolder,
                  c.what != std::string("a folder that opens"))
            << c.what;
        // The case is told apart by its name and not by an empty shown: the empty field has that
        // as well, yet gets its alert, with nothing after the colon.
        if (c.what == std::string("a folder that opens")) {
            EXPECT_TRUE(alerts.empty());
            EXPECT_FALSE(harness_.KitRows().empty());
            continue;
        }
        ASSERT_EQ(alerts.size(), 1u) << c.what;
        EXPECT_EQ(alerts[0].title, "Error");
        EXPECT_EQ(alerts[0].text, "Cannot open folder: " + c.shown) << c.what;
        EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"OK"}));
        // The locked folder, where it is tested, comes after the one that opens, so its empty list
        // also shows that the rows of the search before were cleared.
        EXPECT_TRUE(harness_.KitRows().empty());
        EXPECT_EQ(ButtonLabel(), "Begin");
    }
}

TEST_F(OptionsCommandsTest, ASearchThatCannotStartSaysSoAndLeavesTheWindowIdle)
{
    Type(kSearchTextName, "needle");
    Type(kDirectoryTextName, tree_.root());
    // Kept from before the click, so the check afterwards asks for the very same state and needs
    // no written-out list.
    const std::vector<bool> idle = EnabledStates();
    kit_testing::SetThreadSpawnRefused(true);
    // The result is kept and asserted only after spawning is allowed again: an assertion that
    // failed in between would leave threads refused for the tests that follow.
    const bool clicked = kit_testing::Click(window_, kBeginButtonName);
    kit_testing::SetThreadSpawnRefused(false);
    ASSERT_TRUE(clicked);
    ASSERT_TRUE(kit_testing::WaitForLooper(window_));
    std::vector<kit_testing::AlertInfo> alerts = kit_testing::TakeAnsweredAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Error");
    EXPECT_EQ(alerts[0].text, "Cannot start the search");
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(ButtonLabel(), "Begin");
    EXPECT_EQ(EnabledStates(), idle);
    // The flag must be down again as well as the window idle, as no thread runs that could clear
    // it later.
    EXPECT_FALSE(search_in_progress_flag);

    ASSERT_TRUE(kit_testing::Click(window_, kBeginButtonName));
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(harness_.GuiRows().size(), 5u) << "the next Begin searches as usual";
}

}  // namespace
