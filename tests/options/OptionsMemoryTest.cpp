// The options window keeps its options between runs: a search stores them and a new window shows
// them (AppTest follows them through the application's start and quit).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/HWindowControl.h"
#include "options/OptionsStore.h"
#include "platform/testing/KitTesting.h"
#include "search/state/SearchState.h"
#include "tests/support/OptionsWindowFixture.h"

namespace {

// Drives an options window through its widgets and compares what it stores, restores and searches
// with. The first test types options, runs a search, loads the stored file and hands the result to
// a second window; the other two give Restore options built by hand. Restore is called on a window
// that has been made but not yet shown, and the widgets are read once it is shown. WaitForIdle
// stands between the click that starts a search and the checks on what that search left behind.
class OptionsMemoryTest : public OptionsWindowFixture {
  protected:
    void SetUp() override
    {
        // The lower-case word matters to the second test: it searches for NEEDLE, which matches
        // this line only when case is ignored.
        tree_.file("a.c", "needle\n");
        store_ = tree_.path("config/trovex/options");
    }
    bool WaitForIdle()
    {
        // Both signs are needed: the button reads Begin and the search field takes input. The GUI
        // is flushed on each poll so that the widgets are read after their pending updates.
        return kit_testing::RunGuiUntil([&] {
            kit_testing::FlushGui();
            return kit_testing::Inspect(window_, kBeginButtonName).text == "Begin" &&
                   kit_testing::Inspect(window_, kSearchTextName).enabled;
        });
    }
    std::string store_;
};

TEST_F(OptionsMemoryTest, ASearchStoresTheOptionsAndANewWindowShowsThem)
{
    MakeWindow();
    // The path has to be set before Begin is clicked, since the search is what writes the options
    // there.
    window_->SetOptionsStorePath(store_);
    ShowWindow();
    ASSERT_TRUE(kit_testing::ClearText(window_, kSearchTextName));
    ASSERT_TRUE(kit_testing::TypeText(window_, kSearchTextName, "needle"));
    ASSERT_TRUE(kit_testing::ClearText(window_, kDirectoryTextName));
    ASSERT_TRUE(kit_testing::TypeText(window_, kDirectoryTextName, tree_.root()));
    // One click turns the regular expression on and the next turns Ignore Case off, so the stored
    // values checked below come from the clicks.
    ASSERT_TRUE(kit_testing::Click(window_, kRegexCheckBoxName));
    ASSERT_TRUE(kit_testing::Click(window_, kIgnoreCaseCheckBoxName));
    ASSERT_TRUE(kit_testing::Click(window_, kBeginButtonName));
    ASSERT_TRUE(WaitForIdle());

    const std::optional<RememberedOptions> stored = LoadRememberedOptions(store_);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->search_text, "needle");
    ASSERT_FALSE(stored->folders.empty());
    EXPECT_EQ(stored->folders.front(), tree_.root());
    EXPECT_TRUE(stored->regex);
    EXPECT_FALSE(stored->ignore_case);

    // Quit is called with the window locked and frees it, so the pointer is cleared before
    // MakeWindow supplies the next window.
    ASSERT_TRUE(window_->Lock());
    window_->Quit();
    window_ = nullptr;

    // The next run's window, before it is shown, as the application restores it.
    MakeWindow();
    window_->Restore(*stored);
    ShowWindow();
    EXPECT_EQ(kit_testing::Inspect(window_, kSearchTextName).text, "needle");
    EXPECT_EQ(kit_testing::Inspect(window_, kDirectoryTextName).text, tree_.root());
    EXPECT_TRUE(kit_testing::Inspect(window_, kRegexCheckBoxName).checked);
    EXPECT_FALSE(kit_testing::Inspect(window_, kWholeWordCheckBoxName).checked);
    EXPECT_FALSE(kit_testing::Inspect(window_, kIgnoreCaseCheckBoxName).checked);
    EXPECT_TRUE(htvx_regex_flag && !htvx_ignore_case_flag);
    const std::vector<std::string> history =
        kit_testing::MenuItemLabels(window_, kHistoryBarName, 0);
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history[0], tree_.root());
}

TEST_F(OptionsMemoryTest, RestoredOptionsAreTheOnesThatSearch)
{
    RememberedOptions options;
    options.search_text = "NEEDLE";
    // The first folder is the newest one and fills the directory field; the second shows up in the
    // history menu but is not searched.
    options.folders = {tree_.root(), "/older"};
    options.ignore_case = true;
    options.limit_scope = true;
    MakeWindow();
    window_->Restore(options);
    ShowWindow();
    EXPECT_TRUE(kit_testing::Inspect(window_, kFileScopeTextName).enabled)
        << "the extension list follows its restored box";
    EXPECT_EQ(kit_testing::MenuItemLabels(window_, kHistoryBarName, 0),
              (std::vector<std::string>{tree_.root(), "/older"}));
    ASSERT_TRUE(kit_testing::Click(window_, kBeginButtonName));
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(harness_.GuiRows().size(), 2u) << "the restored folder, case and scope searched";
}

TEST_F(OptionsMemoryTest, OptionsKeptWithoutFoldersLeaveTheStartDirectory)
{
    // The folders stay empty here: Restore then has to take over the search text without blanking
    // the directory field.
    RememberedOptions options;
    options.search_text = "kept";
    MakeWindow();
    window_->Restore(options);
    ShowWindow();
    EXPECT_EQ(kit_testing::Inspect(window_, kSearchTextName).text, "kept");
    EXPECT_EQ(kit_testing::Inspect(window_, kDirectoryTextName).text, default_start_directory());
    EXPECT_EQ(kit_testing::MenuItemLabels(window_, kHistoryBarName, 0),
              std::vector<std::string>{default_start_directory()});
}

}  // namespace
