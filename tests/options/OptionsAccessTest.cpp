// The options window for every person at the desk: what a screen reader reads from it, the
// keyboard alone working it, and its text readable under a light and a dark palette.
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "options/HWindowControl.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/testing/KitTesting.h"
#include "search/state/SearchState.h"
#include "search/state/SearchThread.h"
#include "tests/support/OptionsWindowFixture.h"

namespace {

// Every view of the window that shows text, top to bottom.
const char* const kTextViews[] = {
    kSearchTextName,           kDirectoryTextName,      kHistoryBarName,    kDirectoryButtonName,
    kSubdirectoryCheckBoxName, kIgnoreCaseCheckBoxName, kRegexCheckBoxName, kWholeWordCheckBoxName,
    kSkipFilteredCheckBoxName, kLimitScopeCheckBoxName, kFileScopeTextName, kBeginButtonName,
};

// Each test starts with a tree of one small file and its window shown. The tests press keys and
// click through kit_testing and read the outcome back by view name; where they touch the members
// of window_ themselves, they do it between Lock and Unlock. Whether a search runs is read from
// the label of the begin button, and whether a new one was started from current_search_number.
class OptionsAccessTest : public OptionsWindowFixture {
  protected:
    void SetUp() override
    {
        tree_.file("a.c", "needle\n");
        MakeWindow();
        ShowWindow();
    }
    void TearDown() override
    {
        // Runs also when an assertion ended the test in its dark round, so the dark palette does
        // not carry over into the next test.
        kit_testing::UseDarkPalette(false);
        OptionsWindowFixture::TearDown();
    }
    bool Searching() { return kit_testing::Inspect(window_, kBeginButtonName).text == "Cancel"; }
    // Asks for both signs, the label and the enabled search field, so that a caller does not go on
    // between the two changes. It gives false when the wait runs out, which is why callers assert
    // on it.
    bool WaitForIdle()
    {
        return kit_testing::RunGuiUntil([&] {
            kit_testing::FlushGui();
            return kit_testing::Inspect(window_, kBeginButtonName).text == "Begin" &&
                   kit_testing::Inspect(window_, kSearchTextName).enabled;
        });
    }
    // Sets the text directly instead of typing it. A failed assertion in here leaves only this
    // helper: the failure is recorded, but the calling test goes on.
    void SetDirectory(const std::string& path)
    {
        ASSERT_TRUE(window_->Lock());
        window_->directory_text->SetText(path.c_str());
        window_->Unlock();
    }
};

TEST_F(OptionsAccessTest, EveryControlIsReadByWhatItIsFor)
{
    struct Expected {
        const char* view;
        const char* role;
        const char* name;
    };
    const Expected expected[] = {
        {kSearchTextName, "EditableText", "Enter Search String"},
        {kDirectoryTextName, "EditableText", "Folder to search"},
        {kFileScopeTextName, "EditableText", "Extensions to search"},
        {kHistoryBarName, "MenuBar", "Recent folders"},
        {kDirectoryButtonName, "Button", "Directory"},
        {kBeginButtonName, "Button", "Begin"},
        {kSubdirectoryCheckBoxName, "CheckBox", "Search subdirectories"},
        {kRegexCheckBoxName, "CheckBox", "Regular expression"},
        {kWholeWordCheckBoxName, "CheckBox", "Whole word"},
        {kSkipFilteredCheckBoxName, "CheckBox", "Skip hidden, ignored and binary files"},
    };
    for (const Expected& e : expected) {
        const kit_testing::AccessibleInfo info = kit_testing::Accessible(window_, e.view);
        ASSERT_TRUE(info.exists) << e.view;
        EXPECT_EQ(info.role, e.role) << e.view;
        EXPECT_EQ(info.name, e.name) << e.view;
    }

    // The history lists the folders there are, and no blank entry for the empty slots.
    ASSERT_TRUE(window_->Lock());
    // The new folder goes in front of the start folder, so the menu then reads: title, /second,
    // default_start_directory().
    window_->UpdateDirHistory("/second");
    window_->Unlock();
    std::vector<std::string> names;
    for (const kit_testing::AccessibleInfo& item :
         kit_testing::AccessibleMenu(window_, kHistoryBarName, 0))
        names.push_back(item.name);
    // The title and two folders. One empty slot shown as an entry would already make it four, and
    // the count must hold before names[2] may be read.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "Recent folders") << "the title, not its sign";
    EXPECT_EQ(names[1], "/second");
    EXPECT_EQ(names[2], default_start_directory());
}

TEST_F(OptionsAccessTest, EveryCheckBoxAndButtonHasItsOwnAltLetter)
{
    // Holds the letters seen so far; insert gives second == false for one that is there already,
    // which is how a clash is found.
    std::set<char> letters;
    const char* const views[] = {
        kSearchTextName,           kDirectoryButtonName,    kSubdirectoryCheckBoxName,
        kIgnoreCaseCheckBoxName,   kRegexCheckBoxName,      kWholeWordCheckBoxName,
        kSkipFilteredCheckBoxName, kLimitScopeCheckBoxName, kBeginButtonName};
    for (const char* view : views) {
        const char letter = kit_testing::Inspect(window_, view).mnemonic;
        EXPECT_NE(letter, 0) << view << " shows an underlined letter";
        // Lowered first, because case makes no difference to the shortcut: after an 'S', a view
        // that shows 's' counts as a clash.
        EXPECT_TRUE(letters.insert(static_cast<char>(std::tolower(letter))).second)
            << view << " shares its letter " << letter;
    }
    EXPECT_EQ(kit_testing::Inspect(window_, kRegexCheckBoxName).mnemonic, 'R');
    EXPECT_EQ(kit_testing::Inspect(window_, kWholeWordCheckBoxName).mnemonic, 'W');

    // Typed in the search field, Alt+R and Alt+W toggle their boxes and type nothing.
    const bool regex = htvx_regex_flag;
    // Both flags are read before the keys are pressed, so the checks ask for a change and hold
    // whichever way the boxes start out.
    const bool whole_word = htvx_whole_word_flag;
    // B_OPTION_KEY is the Alt of these shortcuts, and B_COMMAND_KEY the Ctrl of the test below.
    ASSERT_TRUE(kit_testing::PressShortcut(window_, kSearchTextName, 'r', B_OPTION_KEY));
    ASSERT_TRUE(kit_testing::PressShortcut(window_, kSearchTextName, 'w', B_OPTION_KEY));
    EXPECT_EQ(htvx_regex_flag, !regex);
    EXPECT_EQ(htvx_whole_word_flag, !whole_word);
    EXPECT_EQ(kit_testing::Inspect(window_, kRegexCheckBoxName).checked, !regex);
    // Nothing in this test writes to the field, so "test" is what it held from the start; a letter
    // that got through would show up here.
    EXPECT_EQ(kit_testing::Inspect(window_, kSearchTextName).text, "test");
    // The search field's letter brings the focus back to it.
    ASSERT_TRUE(kit_testing::PressShortcut(window_, kRegexCheckBoxName, 's', B_OPTION_KEY));
    EXPECT_EQ(kit_testing::FocusedView(window_), kSearchTextName);
}

TEST_F(OptionsAccessTest, CtrlReturnBeginsFromAnywhereButNeverCancels)
{
    SetDirectory(tree_.root());
    // A text field, a check box and a button other than Begin: the shortcut has to work whichever
    // kind of view has the focus.
    const char* const from[] = {kSearchTextName, kRegexCheckBoxName, kDirectoryButtonName};
    for (const char* view : from) {
        // Read anew in each round, so that + 1 fails both when nothing started and when one press
        // started two searches.
        const int64_t searches = current_search_number();
        ASSERT_TRUE(kit_testing::PressShortcut(window_, view, B_ENTER, B_COMMAND_KEY));
        EXPECT_EQ(current_search_number(), searches + 1) << "from " << view;
        // The next round needs an idle window: a press during a running search starts nothing, and
        // its + 1 would fail.
        ASSERT_TRUE(WaitForIdle());
    }

    // A search that is running goes on: Ctrl+Return does not turn into Cancel. A huge sparse
    // file keeps it running until it is cancelled.
    const std::string huge = tree_.file("huge/zeros.c", "needle\n");
    // Tries 1 TiB first and falls back to 64 GiB where the file system does not take a file that
    // long.
    ASSERT_TRUE(truncate(huge.c_str(), 1LL << 40) == 0 || truncate(huge.c_str(), 64LL << 30) == 0);
    SetDirectory(tree_.path("huge"));
    ASSERT_TRUE(kit_testing::Click(window_, kBeginButtonName));
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return Searching(); }));
    // Taken only once the button reads Cancel, so it is the number of the search that is running.
    const int64_t running = current_search_number();
    // Pressed on the button itself, which reads Cancel now: the place where Return could most
    // easily be taken for a press of it.
    ASSERT_TRUE(kit_testing::PressShortcut(window_, kBeginButtonName, B_ENTER, B_COMMAND_KEY));
    EXPECT_EQ(current_search_number(), running);
    // The number alone would also stay the same if the search had been cancelled; the label rules
    // that out.
    EXPECT_TRUE(Searching());
    // Escape is what cancels. Without it the wait below would last until the whole sparse file was
    // read.
    ASSERT_TRUE(kit_testing::PressKey(window_, kBeginButtonName, kit_testing::Key::Escape));
    ASSERT_TRUE(WaitForIdle());
}

TEST_F(OptionsAccessTest, EveryControlShowsTheFocusAlsoAfterTheHistoryMenuClosed)
{
    ASSERT_TRUE(window_->Lock());
    // Tab passes over a disabled view, and this field is one of kTextViews, so it has to be
    // enabled for the walk to match the table.
    window_->file_scope_text->SetEnabled(true);
    window_->Unlock();
    std::string at = kSearchTextName;
    // The table doubles as the expected Tab order. A wrong stop is reported and the walk goes on
    // from where the focus really is. Where the last Tab leads, from the begin button, is not
    // checked.
    for (size_t i = 0; i < std::size(kTextViews); ++i) {
        EXPECT_EQ(at, kTextViews[i]);
        EXPECT_TRUE(kit_testing::ShowsFocus(window_, at.c_str())) << at;
        ASSERT_TRUE(kit_testing::PressKey(window_, at.c_str(), kit_testing::Key::Tab));
        at = kit_testing::FocusedView(window_);
    }

    // Opened from the keyboard and closed again, the menu leaves the focus on its bar, shown.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(kit_testing::PressKey(window_, kDirectoryTextName, kit_testing::Key::Tab));
        ASSERT_EQ(kit_testing::FocusedView(window_), kHistoryBarName);
        ASSERT_TRUE(kit_testing::PressKey(window_, kHistoryBarName, kit_testing::Key::Down));
        ASSERT_TRUE(kit_testing::RunGuiUntil(
            [] { return !kit_testing::OpenContextMenuLabels().empty(); }, 2000));
        // Sent only after the menu is seen open, so that Escape has a menu to close.
        ASSERT_TRUE(kit_testing::PressKey(window_, kHistoryBarName, kit_testing::Key::Escape));
        ASSERT_TRUE(kit_testing::RunGuiUntil(
            [] { return kit_testing::OpenContextMenuLabels().empty(); }, 2000));
        EXPECT_EQ(kit_testing::FocusedView(window_), kHistoryBarName);
        EXPECT_TRUE(kit_testing::ShowsFocus(window_, kHistoryBarName)) << "round " << round;
        // The next round comes after a click elsewhere, which hides keyboard focus in the style.
        ASSERT_TRUE(kit_testing::Click(window_, kDirectoryTextName));
    }
}

TEST_F(OptionsAccessTest, EveryTextReadsOnWhatItIsDrawnOnUnderALightAndADarkPalette)
{
    ASSERT_TRUE(window_->Lock());
    window_->file_scope_text->SetEnabled(true);
    window_->Unlock();
    for (bool dark : {false, true}) {
        kit_testing::UseDarkPalette(dark);
        // Lets the window take up the new palette before any contrast is measured.
        kit_testing::FlushGui();
        for (const char* view : kTextViews) {
            // Does not end the test, so one run names every view that falls short, each with its
            // palette.
            EXPECT_GE(kit_testing::TextContrast(window_, view), 4.5)
                << view << (dark ? " under the dark palette" : " under the light one");
        }
        // Greyed, the labels on the window's own colour still read.
        ASSERT_TRUE(window_->Lock());
        window_->regex_checkbox->SetEnabled(false);
        window_->history_bar->SetEnabled(false);
        window_->Unlock();
        EXPECT_GE(kit_testing::TextContrast(window_, kRegexCheckBoxName), 4.5) << dark;
        EXPECT_GE(kit_testing::TextContrast(window_, kHistoryBarName), 4.5) << dark;
        ASSERT_TRUE(window_->Lock());
        // Both views are in kTextViews, so they must be enabled again before the dark round
        // measures the table.
        window_->regex_checkbox->SetEnabled(true);
        window_->history_bar->SetEnabled(true);
        window_->Unlock();
    }
}

}  // namespace
