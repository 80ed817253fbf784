// The options window as built: its children, its look, and its directory history.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "options/HViewControl.h"
#include "options/HWindowControl.h"
#include "options/OptionsMessages.h"
#include "platform/appkit/AppDefs.h"
#include "platform/interface/BMenuItem.h"
#include "platform/testing/KitTesting.h"
#include "results/HListWindow.h"
#include "search/state/SearchState.h"
#include "search/state/SearchThread.h"
#include "tests/support/SearchHarness.h"

namespace {

// Each check box and the flag it mirrors.
struct OptionBox {
    // The view name, which finds the box both through FindView and through the GUI test calls.
    const char* name;
    // Points at the live global, so the table can both read and set the flag.
    bool* flag;
};
// The order here is the order of the flag vectors in this file: index i in a vector belongs to box
// i. The literal start values in EachCheckBoxStartsAsItsFlag depend on it, so a box added or moved
// here changes that list too.
const OptionBox kOptionBoxes[] = {
    {kSubdirectoryCheckBoxName, &htvx_subdirectory_flag},
    {kIgnoreCaseCheckBoxName, &htvx_ignore_case_flag},
    {kRegexCheckBoxName, &htvx_regex_flag},
    {kWholeWordCheckBoxName, &htvx_whole_word_flag},
    {kSkipFilteredCheckBoxName, &htvx_skip_filtered_flag},
    {kLimitScopeCheckBoxName, &htvx_limit_file_scope_flag},
};

// Takes a snapshot by value. Later clicks change the globals but not the returned vector, which
// lets a test compare before and after.
std::vector<bool> OptionFlags()
{
    std::vector<bool> flags;
    for (const OptionBox& box : kOptionBoxes)
        flags.push_back(*box.flag);
    return flags;
}

// The flags as the program starts, taken before any test changes them: they are initialised
// as constants, before any initialiser that runs code, such as this one.
const std::vector<bool> kFlagsAtStart = OptionFlags();

// Writes the flags by table index, so the vector must not be longer than kOptionBoxes; a shorter
// one leaves the remaining flags as they are.
void SetOptionFlags(const std::vector<bool>& flags)
{
    for (size_t i = 0; i < flags.size(); ++i)
        *kOptionBoxes[i].flag = flags[i];
}

// Gives each test a shown window of its own. The window works on its own thread, so the helpers
// lock it before touching its members and unlock it before returning; the tests can therefore call
// them without holding the lock.
class OptionsWindowTest : public testing::Test {
  protected:
    void SetUp() override
    {
        window_ = new HWindowControl(kOptionsWindowFrame);  // the kit deletes it on Quit
        window_->Show();
        kit_testing::FlushGui();
    }
    void TearDown() override
    {
        // The automatic alert answer outlives a window, so it is switched off here to keep one
        // test's setting from reaching the next.
        kit_testing::SetAlertAutoAnswer(std::nullopt);
        // Quit needs the lock and ends the window together with it, which is why no Unlock
        // follows.
        if (window_->Lock())
            window_->Quit();
    }
    std::vector<std::string> HistoryLabels()
    {
        // The labels are copied into strings while the lock is held, so the result stays valid
        // when the menu changes afterwards.
        std::vector<std::string> labels;
        EXPECT_TRUE(window_->Lock());
        for (int32 i = 0; i < window_->history_menu->CountItems(); ++i)
            labels.push_back(window_->history_menu->ItemAt(i)->Label());
        window_->Unlock();
        return labels;
    }
    // Adds a directory the way the window itself does, through UpdateDirHistory, without running a
    // search. A failed lock ends this helper but not the test that called it.
    void Record(const char* path)
    {
        ASSERT_TRUE(window_->Lock());
        window_->UpdateDirHistory(path);
        window_->Unlock();
    }
    std::string DirectoryText()
    {
        EXPECT_TRUE(window_->Lock());
        std::string text = window_->directory_text->Text();
        window_->Unlock();
        return text;
    }

    // As a member it is built before SetUp makes the window and destroyed after TearDown has quit
    // it, so the window does not outlive what a search uses.
    SearchHarness harness_;  // the buffers and the result window a search needs
    HWindowControl* window_ = nullptr;
};

// The controls, their order, texts, messages and states. Where they lie is checked by the
// layout's properties below, not by restating the coordinates.
TEST_F(OptionsWindowTest, BuildsEveryChildInOrder)
{
    struct Child {
        const char* name;
        const char* label;
        uint32 message;
        int32 value;
        bool enabled;
        const char* text;  // text controls only
    };
    // The rows follow the order in which the children were added, which is also the order ChildAt
    // returns. A null text marks a control that is checked by its value instead.
    const Child expected[] = {
        {"Search Text", "Enter Search String:", kMsgSearchTextCommitted, 0, true, "test"},
        {"Directory Text", "", 0, 0, true, default_start_directory()},
        {"Directory Button", "Directory", kMsgShowChooser, 0, true, nullptr},
        {"Subdirectory CheckBox", "Search subdirectories", kMsgSubdirectoriesToggled, 1, true,
         nullptr},
        {"IgnoreCase CheckBox", "Ignore Case", kMsgIgnoreCaseToggled, 1, true, nullptr},
        // Off while a test runs (ScopedSearchGlobals); EachCheckBoxStartsAsItsFlag has their start.
        {"Regex CheckBox", "Regular expression", kMsgRegexToggled, 0, true, nullptr},
        {"WholeWord CheckBox", "Whole word", kMsgWholeWordToggled, 0, true, nullptr},
        {"SkipFiltered CheckBox", "Skip hidden, ignored and binary files", kMsgSkipFilteredToggled,
         0, true, nullptr},
        {"LimitFileScope CheckBox", "Limit File Scope (following extensions)",
         kMsgLimitScopeToggled, 0, true, nullptr},
        {"File Scope", "", 0, 0, false, "c cpp cc h hpp"},
        {"Begin Button", "Begin", kMsgBeginOrCancel, 0, true, nullptr},
    };

    ASSERT_TRUE(window_->Lock());
    EXPECT_STREQ(window_->Title(), "Trovex Options");
    EXPECT_EQ(window_->Flags(), B_NOT_ZOOMABLE | B_NOT_RESIZABLE);
    ASSERT_EQ(window_->CountChildren(), 2);
    EXPECT_EQ(window_->ChildAt(0), window_->history_bar)
        << "the bar is added before the background";
    EXPECT_EQ(window_->ChildAt(1), window_->background_view);
    EXPECT_STREQ(window_->history_bar->Name(), "DirHistory");
    EXPECT_STREQ(window_->background_view->Name(), "Hoveth-ViewControl");
    EXPECT_EQ(window_->background_view->Frame(), BRect(0, 0, 310, 210));
    EXPECT_EQ(window_->background_view->ViewColor(), (rgb_color{255, 224, 192, 255}));
    EXPECT_EQ(window_->background_view->ResizingMode(), B_FOLLOW_ALL_SIDES);

    BView* background = window_->background_view;
    // This has to stop the test when the counts differ, because the loop below uses the child's
    // index to read the expected array.
    ASSERT_EQ(background->CountChildren(), static_cast<int32>(std::size(expected)));
    for (int32 i = 0; i < background->CountChildren(); ++i) {
        const Child& c = expected[i];
        // The cast proves that the child is a control at all; label, command and enabled state are
        // then read through the common base.
        auto* control = dynamic_cast<BControl*>(background->ChildAt(i));
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_STREQ(control->Name(), c.name);
        EXPECT_STREQ(control->Label(), c.label) << c.name;
        EXPECT_EQ(control->Command(), c.message) << c.name;
        EXPECT_EQ(control->ResizingMode(), B_FOLLOW_LEFT | B_FOLLOW_TOP) << c.name;
        EXPECT_EQ(control->Flags(), B_WILL_DRAW | B_NAVIGABLE) << c.name;
        EXPECT_EQ(control->IsEnabled(), c.enabled) << c.name;
        // For text controls the typed text is compared and the value in the row is not looked at.
        if (c.text != nullptr) {
            auto* field = dynamic_cast<BTextControl*>(control);
            ASSERT_NE(field, nullptr) << c.name;
            EXPECT_STREQ(field->Text(), c.text) << c.name;
        } else {
            EXPECT_EQ(control->Value(), c.value) << c.name;
        }
    }
    // A divider at 0 leaves no room for a label, which fits the two fields whose label is empty.
    // The search field has a label, so its divider must lie further right.
    EXPECT_EQ(window_->directory_text->Divider(), 0.0f);
    EXPECT_EQ(window_->file_scope_text->Divider(), 0.0f);
    EXPECT_GT(window_->search_text->Divider(), 0.0f);
    window_->Unlock();

    // The menu holds seven items from the start: the start directory first, then six slots with
    // empty labels that later directories fill.
    EXPECT_EQ(HistoryLabels(),
              (std::vector<std::string>{default_start_directory(), "", "", "", "", "", ""}));
}

// Every control and the history bar lie inside the window, and no two of them overlap:
// neighbours may share an edge line, as the rows of check boxes do, but no more.
TEST_F(OptionsWindowTest, LaysOutEveryControlInsideTheWindowWithoutOverlaps)
{
    ASSERT_TRUE(window_->Lock());
    const BRect bounds = window_->Bounds();
    const BRect bar = window_->history_bar->Frame();
    // Names and frames are copied under the lock, so the comparisons run without holding up the
    // window. The children's frames are relative to the background view, which starts at (0, 0) in
    // the window, so they can be compared directly with the bar and the bounds.
    std::vector<std::pair<std::string, BRect>> controls;
    BView* background = window_->background_view;
    for (int32 i = 0; i < background->CountChildren(); ++i)
        controls.emplace_back(background->ChildAt(i)->Name(), background->ChildAt(i)->Frame());
    window_->Unlock();

    auto inside = [&](const BRect& r) {
        return r.IsValid() && r.left >= bounds.left && r.top >= bounds.top &&
               r.right <= bounds.right && r.bottom <= bounds.bottom;
    };
    // The strict comparisons let two frames share an edge. With one row ending at y = 50, a row
    // starting at 50 passes because 50 < 50 is false, while one starting at 49 overlaps it if they
    // also meet horizontally.
    auto overlap = [](const BRect& a, const BRect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    EXPECT_TRUE(inside(bar)) << "the history bar leaves the window";
    for (size_t i = 0; i < controls.size(); ++i) {
        const auto& [name, frame] = controls[i];
        EXPECT_TRUE(inside(frame)) << name << " leaves the window";
        EXPECT_FALSE(overlap(frame, bar)) << name << " lies under the history bar";
        // Starting at i + 1 compares each pair once and keeps a control from being compared with
        // itself.
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(overlap(frame, controls[j].second))
                << name << " and " << controls[j].first;
    }
}

TEST_F(OptionsWindowTest, ShowsEveryLabelWholeAndTheHistoryBarOnTop)
{
    EXPECT_TRUE(kit_testing::HasCloseControl(window_));
    EXPECT_FALSE(kit_testing::HasZoomControl(window_));
    EXPECT_FALSE(kit_testing::IsResizable(window_));
    EXPECT_EQ(kit_testing::ShownTitle(window_), "Trovex Options");
    for (const char* name :
         {kSearchTextName, kDirectoryTextName, kDirectoryButtonName, kSubdirectoryCheckBoxName,
          kIgnoreCaseCheckBoxName, kRegexCheckBoxName, kWholeWordCheckBoxName,
          kSkipFilteredCheckBoxName, kLimitScopeCheckBoxName, kFileScopeTextName, kBeginButtonName,
          kHistoryBarName}) {
        // Inspect reads the widget as it is on screen, so a label that is set correctly but does
        // not fit its widget still fails here.
        kit_testing::WidgetInfo info = kit_testing::Inspect(window_, name);
        EXPECT_TRUE(info.exists) << name;
        EXPECT_TRUE(info.visible) << name;
        EXPECT_TRUE(info.label_fits) << name << " shows '" << info.text << "' cut";
    }
    // The middle of the bar is probed because the background view covers the same area: the name
    // found there tells which of the two is on top.
    kit_testing::WidgetInfo bar = kit_testing::Inspect(window_, kHistoryBarName);
    EXPECT_EQ(kit_testing::ViewNameAt(window_, bar.x + bar.width / 2, bar.y + bar.height / 2),
              kHistoryBarName)
        << "the history bar lies over the background view";

    // The "V" lies wholly inside the window, right of the directory field and clear of the
    // button beside it.
    const kit_testing::WidgetInfo window = kit_testing::Inspect(window_, kBackgroundViewName);
    const kit_testing::WidgetInfo field = kit_testing::Inspect(window_, kDirectoryTextName);
    const kit_testing::WidgetInfo button = kit_testing::Inspect(window_, kDirectoryButtonName);
    // Together these bounds place the bar in the gap between field and button, and within the
    // height of the field's row.
    EXPECT_GE(bar.x, field.x + field.width);
    EXPECT_LE(bar.x + bar.width, button.x);
    EXPECT_LE(bar.x + bar.width, window.width);
    EXPECT_GE(bar.y, field.y);
    EXPECT_LE(bar.y + bar.height, field.y + field.height);
}

TEST_F(OptionsWindowTest, OpensReadyToTypeAndTabGoesThroughEveryControlInOrder)
{
    // The search field has the focus with its text selected, so typing replaces it.
    EXPECT_EQ(kit_testing::FocusedView(window_), kSearchTextName);
    EXPECT_EQ(kit_testing::Inspect(window_, kSearchTextName).selected_text, "test");

    ASSERT_TRUE(window_->Lock());
    // The scope field starts disabled and would be passed over by Tab, which would leave the
    // expected list one name too long.
    window_->file_scope_text->SetEnabled(true);  // disabled fields are rightly skipped
    window_->Unlock();
    // Top to bottom, the check boxes a column at a time, and round to the start.
    const std::vector<std::string> expected{
        kSearchTextName,           kDirectoryTextName,        kDirectoryButtonName,
        kSubdirectoryCheckBoxName, kIgnoreCaseCheckBoxName,   kRegexCheckBoxName,
        kWholeWordCheckBoxName,    kSkipFilteredCheckBoxName, kLimitScopeCheckBoxName,
        kFileScopeTextName,        kBeginButtonName,          kHistoryBarName};
    std::vector<std::string> reached;
    std::string at = kSearchTextName;
    // The walk ends when the focus is back on the search field; the test for an empty list lets
    // the first step run although it starts there. The count is a backstop: with 12 controls a
    // correct round takes 12 presses, and a focus that never returns stops after 13, so the
    // comparison fails instead of the loop running on.
    for (size_t i = 0; i <= expected.size() && (reached.empty() || at != kSearchTextName); ++i) {
        reached.push_back(at);
        ASSERT_TRUE(kit_testing::PressKey(window_, at.c_str(), kit_testing::Key::Tab));
        at = kit_testing::FocusedView(window_);
    }
    EXPECT_EQ(reached, expected);
    EXPECT_EQ(at, kSearchTextName);

    // Tabbed to, the history menu opens from the keyboard.
    ASSERT_TRUE(kit_testing::PressKey(window_, kHistoryBarName, kit_testing::Key::Down));
    // The menu opens some time after the key press, so the test polls for it with a limit rather
    // than looking once.
    EXPECT_TRUE(kit_testing::RunGuiUntil(
        [] { return !kit_testing::OpenContextMenuLabels().empty(); }, 2000))
        << "the history menu opened";
    // Sends Escape so that the menu is not left open when TearDown quits the window.
    ASSERT_TRUE(kit_testing::PressKey(window_, kHistoryBarName, kit_testing::Key::Escape));
}

TEST_F(OptionsWindowTest, EachCheckBoxStartsAsItsFlag)
{
    // Skipping on, the search string a literal matched anywhere in a word.
    EXPECT_EQ(kFlagsAtStart, (std::vector<bool>{true, true, false, false, true, false}));

    // The opposite of the start values makes a box with a fixed state fail: it can agree with its
    // flag in one of the two rounds, but not in both.
    std::vector<bool> inverted;
    for (bool flag : kFlagsAtStart)
        inverted.push_back(!flag);
    for (const std::vector<bool>& flags : {kFlagsAtStart, inverted}) {
        // The flags are set before the window is built, since the constructor is what turns them
        // into box values.
        SetOptionFlags(flags);
        auto* window = new HWindowControl(kOptionsWindowFrame);  // Quit frees it
        ASSERT_TRUE(window->Lock());
        for (size_t i = 0; i < std::size(kOptionBoxes); ++i) {
            auto* box = dynamic_cast<BControl*>(window->FindView(kOptionBoxes[i].name));
            ASSERT_NE(box, nullptr) << kOptionBoxes[i].name;
            EXPECT_EQ(box->Value(), flags[i] ? 1 : 0) << kOptionBoxes[i].name;
        }
        // The extension field has no flag of its own; its enabled state comes from the Limit File
        // Scope flag.
        EXPECT_EQ(window->file_scope_text->IsEnabled(), htvx_limit_file_scope_flag);
        window->Quit();
    }
}

// A click on a box sets its flag to the box's new value and leaves every other flag alone.
TEST_F(OptionsWindowTest, EachCheckBoxSetsItsOwnFlagOnly)
{
    for (size_t i = 0; i < std::size(kOptionBoxes); ++i) {
        const char* name = kOptionBoxes[i].name;
        // Two clicks test both directions, off to on and on to off, and leave the flag as it was
        // for the next box.
        for (int click = 0; click < 2; ++click) {
            // The snapshot is taken again before each click and changed in one place, so comparing
            // the whole vector also catches a click that alters a neighbour's flag.
            std::vector<bool> expected = OptionFlags();
            expected[i] = !expected[i];
            ASSERT_TRUE(kit_testing::Click(window_, name));
            // The click posts a message that the window's own thread handles, so the flags are
            // read only after that thread has caught up.
            ASSERT_TRUE(kit_testing::WaitForLooper(window_));
            EXPECT_EQ(OptionFlags(), expected) << name << ", click " << click + 1;
            EXPECT_EQ(kit_testing::Inspect(window_, name).checked, expected[i]) << name;
        }
    }
}

// A code shared with another message the window takes would run the wrong command.
TEST(OptionsMessagesTest, EveryCodeTheWindowTakesIsItsOwn)
{
    std::vector<uint32> codes{
        kMsgBeginOrCancel,         kMsgShowChooser,       kMsgSearchTextCommitted,
        kMsgSubdirectoriesToggled, kMsgIgnoreCaseToggled, kMsgLimitScopeToggled,
        kMsgSkipFilteredToggled,   kMsgRegexToggled,      kMsgWholeWordToggled,
        kMsgDirectoryChosen,       kMsgSelectFile,        kMsgSearchHalted,
        kMsgCancelSearch,          B_QUIT_REQUESTED,      B_REFS_RECEIVED};
    // The seven history codes are walked as one unbroken range from Pick0 to Pick6, so they need
    // to stay consecutive. With the 15 codes listed above they make 22.
    for (uint32 code = kMsgHistoryPick0; code <= kMsgHistoryPick6; ++code)
        codes.push_back(code);
    // Sorting puts equal codes next to each other, so adjacent_find reaches the end only if there
    // are no duplicates.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end());
}

TEST_F(OptionsWindowTest, HistoryKeepsSevenDistinctDirectoriesNewestFirst)
{
    struct Step {
        const char* recorded;
        std::vector<std::string> after;
    };
    const std::string start = default_start_directory();
    // The steps build on each other in one window: each list is the result of the steps before it
    // as well. Paths are compared as plain text, so /a and /a/ are two entries, and so are /b and
    // /B. The last step records an empty path when no slot is empty any more, so it counts as new
    // and pushes out /a.
    const Step steps[] = {
        {"/a", {"/a", start, "", "", "", "", ""}},
        {"/b", {"/b", "/a", start, "", "", "", ""}},
        {"/a", {"/b", "/a", start, "", "", "", ""}},  // listed already: keeps its place
        {"", {"/b", "/a", start, "", "", "", ""}},    // equals an empty slot while one is left
        {"/a/", {"/a/", "/b", "/a", start, "", "", ""}},
        {"/B", {"/B", "/a/", "/b", "/a", start, "", ""}},
        {"/c", {"/c", "/B", "/a/", "/b", "/a", start, ""}},
        {"/d", {"/d", "/c", "/B", "/a/", "/b", "/a", start}},
        {"/e", {"/e", "/d", "/c", "/B", "/a/", "/b", "/a"}},  // the oldest is dropped
        {"", {"", "/e", "/d", "/c", "/B", "/a/", "/b"}},
    };
    for (const Step& step : steps) {
        Record(step.recorded);
        EXPECT_EQ(HistoryLabels(), step.after) << "after recording '" << step.recorded << "'";
    }
}

TEST_F(OptionsWindowTest, PickingAnEntryFillsTheDirectoryFieldWithoutReordering)
{
    Record("/first");
    Record("/second");
    // The list is now /second, /first, the start directory and four empty slots, so index 1 is
    // /first and index 6 is empty.
    const std::vector<std::string> before = HistoryLabels();

    ASSERT_TRUE(kit_testing::PickMenuItem(window_, kHistoryBarName, 0, 1));
    // The pick is handled on the window's thread, so the field is polled until the text arrives.
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return DirectoryText() == "/first"; }));
    EXPECT_EQ(HistoryLabels(), before);
    {
        // selected_path is shared between threads and read under its mutex. It still holds the
        // start directory, which shows that a pick changes the text field and leaves this path
        // alone.
        std::lock_guard<std::mutex> guard(selected_path_lock);
        EXPECT_STREQ(selected_path.Path(), default_start_directory());
    }

    // Picking an empty slot is a real command too: it clears the directory field rather than being
    // ignored.
    ASSERT_TRUE(kit_testing::PickMenuItem(window_, kHistoryBarName, 0, 6));  // an empty slot
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return DirectoryText().empty(); }));
    EXPECT_EQ(kit_testing::MenuItemLabels(window_, kHistoryBarName, 0), before);
}

TEST_F(OptionsWindowTest, TheWidgetsWorkTheOptions)
{
    ASSERT_TRUE(kit_testing::ClearText(window_, kDirectoryTextName));
    ASSERT_TRUE(kit_testing::TypeText(window_, kDirectoryTextName, "/usr/share"));
    ASSERT_TRUE(kit_testing::Click(window_, kIgnoreCaseCheckBoxName));
    ASSERT_TRUE(kit_testing::Click(window_, kLimitScopeCheckBoxName));
    // One wait after the two clicks is enough, as the window takes its messages in order. The
    // flags and the kit's controls are read after it.
    ASSERT_TRUE(kit_testing::WaitForLooper(window_));
    EXPECT_EQ(DirectoryText(), "/usr/share");
    EXPECT_FALSE(htvx_ignore_case_flag);
    EXPECT_TRUE(htvx_limit_file_scope_flag);
    ASSERT_TRUE(window_->Lock());
    EXPECT_EQ(window_->ignore_case_checkbox->Value(), 0);
    EXPECT_TRUE(window_->file_scope_text->IsEnabled());
    window_->Unlock();
    // The kit's control is changed on the window's thread and the widget follows on the GUI side,
    // so the widget is inspected after a flush.
    kit_testing::FlushGui();
    EXPECT_TRUE(kit_testing::Inspect(window_, kFileScopeTextName).enabled);

    // The second click checks the way back: the flag goes off and the extension field is disabled
    // with it.
    ASSERT_TRUE(kit_testing::Click(window_, kLimitScopeCheckBoxName));
    ASSERT_TRUE(kit_testing::WaitForLooper(window_));
    kit_testing::FlushGui();
    EXPECT_FALSE(htvx_limit_file_scope_flag);
    EXPECT_FALSE(kit_testing::Inspect(window_, kFileScopeTextName).enabled);
}

}  // namespace
