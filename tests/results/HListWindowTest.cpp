// The result window: its make-up, and opening the file of an invoked row through the real widgets.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include <cstdlib>
#include <optional>

#include "platform/appkit/BRoster.h"
#include "platform/interface/BScrollView.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/testing/KitTesting.h"
#include "tests/support/SearchHarness.h"
#include "tests/support/TempTree.h"

namespace {

// Searches a small tree with the real harness, then works the result list by clicks, shortcuts and
// menu picks and checks what comes out: paths opened, commands started, clipboard text or the
// status line. SetUp replaces the roster's launcher with one that records, so no application is
// started for an opened file; CatchCommands does the same for editor commands. The recordings are
// shared with the code that handles the window's messages, so lock_ guards them and the tests read
// copies. Helpers that act on a row wait for the window's looper before returning, so a result can
// be checked right after them. rows_ is a snapshot of one search and must be taken again after
// another.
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
        // Two file rows and three hit rows: a.c with two hits, b.c with one. A failed ASSERT here
        // keeps the test body from running.
        ASSERT_EQ(rows_.size(), 5u);
        kit_testing::FlushGui();
    }
    // The launchers capture this fixture but are held by BRoster beyond it, so they must go before
    // the recordings they write to are destroyed. TROVEX_EDITOR belongs to the whole process and
    // would otherwise leak into the next test.
    void TearDown() override
    {
        BRoster::SetLauncher({});
        BRoster::SetCommandLauncher({});
        BRoster::SetAppFinder({});
        unsetenv("TROVEX_EDITOR");
    }

    // Commands started through the roster, and the preferred application it reports.
    void CatchCommands(status_t result = B_OK)
    {
        // The command is recorded whatever result is handed back, so a test can make a launch fail
        // and still see what was tried.
        BRoster::SetCommandLauncher([this, result](const std::vector<std::string>& argv) {
            std::lock_guard<std::mutex> guard(lock_);
            commands_.push_back(argv);
            return result;
        });
    }
    // Stands in for the desktop's lookup: exec is the command line of the preferred application,
    // field codes such as %U included, and nullopt means that none is found.
    void PreferApp(std::optional<std::string> exec)
    {
        BRoster::SetAppFinder([exec](const std::string&, std::string* exec_line) {
            if (!exec)
                return B_NAME_NOT_FOUND;
            *exec_line = *exec;
            return B_OK;
        });
    }
    std::vector<std::vector<std::string>> Commands()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return commands_;
    }
    // A failed ASSERT in this helper, as in Shortcut and Invoke, returns only from the helper; the
    // calling test carries on with the failure recorded.
    void Select(int shown_row)
    {
        ASSERT_TRUE(kit_testing::ClickRow(listwindow, kResultListName, shown_row));
        ASSERT_TRUE(kit_testing::WaitForLooper(listwindow));
    }
    void Shortcut(uint32 key, uint32 modifiers)
    {
        ASSERT_TRUE(kit_testing::PressShortcut(listwindow, kResultListName, key, modifiers));
        ASSERT_TRUE(kit_testing::WaitForLooper(listwindow));
    }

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
    // The index counts recorded rows, so it equals the shown position only while no file row is
    // collapsed. Hit rows are looked up with their tab, the number in four columns and three
    // blanks. The result is -1 when no row has exactly this text.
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
    std::vector<std::string> opened_;                 // guarded by lock_
    std::vector<std::vector<std::string>> commands_;  // guarded by lock_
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
    // The cast gives null both when no view has this name and when the view is of another kind, so
    // one check covers both.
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

    // The request has to pass through the GUI and then the window's looper before the window's
    // still being on screen means a refusal.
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
    // The resize reaches the list's widget some time after the lock is released, so the test runs
    // the GUI until both sizes have grown rather than checking once.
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
    // A double-click would select the row it lands on, so the invoke message is posted directly,
    // after clearing the selection under the same lock.
    ASSERT_TRUE(listwindow->Lock());
    listwindow->list_view->DeselectAll();
    listwindow->PostMessage(kMsgInvokeRow);
    listwindow->Unlock();
    ASSERT_TRUE(kit_testing::WaitForLooper(listwindow));
    EXPECT_TRUE(Opened().empty());
}

TEST_F(HListWindowTest, CollapsingAFileRowKeepsLaterRowsOpeningTheirOwnFile)
{
    // Finds the second file row without assuming which file is listed first: hit rows start with a
    // tab, file rows do not. With a.c first, later is 3, two rows get hidden and 5 - 2 = 3 stay
    // shown; with b.c first, later is 2 and 4 stay.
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
    // The file goes after the search, so its row is still in the list and can be invoked.
    std::remove(a_.c_str());
    Invoke(RowOf(a_));
    EXPECT_TRUE(Opened().empty());
}

TEST_F(HListWindowTest, TheContextMenuActsOnTheRowClicked)
{
    const int row = RowOf("\t   2   hit two");
    ASSERT_TRUE(kit_testing::OpenRowContextMenu(listwindow, kResultListName, row));
    std::vector<std::string> labels = kit_testing::OpenContextMenuLabels();
    ASSERT_EQ(labels.size(), 8u);
    const char* expected[] = {"Open\t",
                              "Open at Line\tCtrl+",
                              "Copy\tCtrl+C",
                              "Copy Path\tCtrl+Shift+C",
                              "Copy All",
                              "Save Results\u2026\tCtrl+S",
                              "Replace\u2026\tCtrl+H",
                              "Undo Replace\tCtrl+Z"};
    // Only the beginning of each label is compared, which leaves the key of "Open at Line" and
    // whatever follows the tab of "Open" unchecked. The tab in the first entry keeps it from
    // matching "Open at Line".
    for (size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(labels[i].rfind(expected[i], 0), 0u) << labels[i];

    ASSERT_TRUE(kit_testing::PickContextMenuItem(listwindow, 2));  // "Copy"
    ASSERT_TRUE(kit_testing::WaitForLooper(listwindow));
    EXPECT_EQ(kit_testing::ClipboardText(), a_ + ":2:hit two");

    // The row used before was a hit in a_, so opening b_ and nothing else shows that the menu acts
    // on the row it was opened on.
    ASSERT_TRUE(kit_testing::OpenRowContextMenu(listwindow, kResultListName, RowOf(b_)));
    ASSERT_TRUE(kit_testing::PickContextMenuItem(listwindow, 0));  // "Open"
    ASSERT_TRUE(kit_testing::WaitForLooper(listwindow));
    EXPECT_EQ(Opened(), (std::vector<std::string>{b_}));
}

TEST_F(HListWindowTest, CopiesAHitAsGrepPrintsItAndAFileAsItsPath)
{
    // The copied hit has the form path:line:text, without the row's tab and padding. Adding Shift
    // gives the path alone, which for a file row is the same as a plain copy.
    const struct {
        std::string row;
        uint32 modifiers;
        std::string copied;
    } cases[] = {
        {"\t   2   hit three", B_COMMAND_KEY, b_ + ":2:hit three"},
        {"\t   2   hit three", B_COMMAND_KEY | B_SHIFT_KEY, b_},
        {a_, B_COMMAND_KEY, a_},
        {a_, B_COMMAND_KEY | B_SHIFT_KEY, a_},
    };
    for (const auto& c : cases) {
        Select(RowOf(c.row));
        Shortcut('C', c.modifiers);
        EXPECT_EQ(kit_testing::ClipboardText(), c.copied) << c.row << " " << c.modifiers;
    }
}

// A line's Windows line end is the file's, not the line's: Copy leaves it out, as the row does.
TEST_F(HListWindowTest, CopiesAHitWithoutItsWindowsLineEnd)
{
    const std::string crlf = tree_.file("crlf.c", "hit five\r\nhit\rsix\r\r\n");
    // This search replaces the one from SetUp, so the rows are read again before any position is
    // looked up in them.
    ASSERT_TRUE(harness_.Run("hit", tree_.root()));
    rows_ = harness_.KitRows();
    kit_testing::FlushGui();
    const struct {
        std::string row;  // as recorded: the carriage returns kept
        std::string copied;
    } cases[] = {
        {"\t   1   hit five\r", crlf + ":1:hit five"},
        {"\t   2   hit\rsix\r\r", crlf + ":2:hit\rsix\r"},  // only the last one goes
    };
    for (const auto& c : cases) {
        // Stops on a missing row here, before its -1 could be passed on as a position to click.
        ASSERT_GE(RowOf(c.row), 0) << c.row;
        Select(RowOf(c.row));
        Shortcut('C', B_COMMAND_KEY);
        EXPECT_EQ(kit_testing::ClipboardText(), c.copied) << c.row;
    }
}

// A hit after a NUL is found, its row keeps the whole line, and Copy gives the line's bytes as
// grep -a prints them, NULs included (the clipboard takes the text length-delimited).
TEST_F(HListWindowTest, CopiesAHitAfterANulWithTheWholeLine)
{
    using namespace std::string_literals;
    // The literal is split because a hex escape takes in every hex digit that follows, and the E
    // of ELF is one. The s suffix applies to the joined literal and keeps its full length of 19
    // bytes; a plain C string would end at the first NUL.
    const std::string line = "\x7f"
                             "ELF\0\0hit nine\0tail"s;
    const std::string object = tree_.file("nine.o", line + "\n");
    ASSERT_TRUE(harness_.Run("hit nine", tree_.root()));
    rows_ = harness_.KitRows();
    kit_testing::FlushGui();
    ASSERT_GE(RowOf("\t   1   " + line), 0);
    EXPECT_EQ(harness_.GuiRows(), rows_);
    Select(RowOf("\t   1   " + line));
    Shortcut('C', B_COMMAND_KEY);
    EXPECT_EQ(kit_testing::ClipboardText(), object + ":1:" + line);
}

TEST_F(HListWindowTest, OpenAtLineUsesTheUsersEditorOrAnEditorThatTakesALine)
{
    const std::string hit = "\t   2   hit two";
    // In the first row the user's editor wins over the preferred application, and {file}:{line} is
    // filled in within a single argument. For a known editor the %U is dropped, its own options
    // stay, and the line is added in that editor's form: "--line", "2" for kate, "+2" for gedit.
    // The remaining rows have no editor known to take a line, no application at all, or no line,
    // and fall back to plain opening.
    const struct {
        const char* editor;  // TROVEX_EDITOR, or unset
        std::optional<std::string> preferred;
        std::string row;
        std::vector<std::string> command;  // empty: opened as "Open" opens it
    } cases[] = {
        {"my-ed --at {file}:{line}", "kate %U", hit, {"my-ed", "--at", a_ + ":2"}},
        {nullptr, "kate -b %U", hit, {"kate", "-b", "--line", "2", a_}},
        {nullptr, "gedit %U", hit, {"gedit", "+2", a_}},
        {nullptr, "libreoffice --writer %U", hit, {}},
        {nullptr, std::nullopt, hit, {}},
        {"my-ed +{line} {file}", "gedit %U", a_, {}},  // a file row has no line
    };
    CatchCommands();
    for (const auto& c : cases) {
        if (c.editor != nullptr)
            setenv("TROVEX_EDITOR", c.editor, 1);
        else
            unsetenv("TROVEX_EDITOR");
        PreferApp(c.preferred);
        // The recordings pile up over the cases, so each case is judged by what it adds: either
        // one command or one opened file, never both.
        const size_t commands_before = Commands().size();
        const size_t opened_before = Opened().size();
        Select(RowOf(c.row));
        Shortcut(B_ENTER, B_COMMAND_KEY);
        if (c.command.empty()) {
            EXPECT_EQ(Commands().size(), commands_before) << c.row;
            EXPECT_EQ(Opened().size(), opened_before + 1) << c.row;
        } else {
            ASSERT_EQ(Commands().size(), commands_before + 1) << c.row;
            EXPECT_EQ(Commands().back(), c.command);
            EXPECT_EQ(Opened().size(), opened_before);
        }
    }
}

TEST_F(HListWindowTest, ALaunchThatFailsSaysSoInTheStatusLine)
{
    setenv("TROVEX_EDITOR", "no-such-editor {file}", 1);
    // The failure comes from the recording launcher, so nothing is started and the message names
    // only the program, not its arguments.
    CatchCommands(B_LAUNCH_FAILED);
    Select(RowOf("\t   1   hit one"));
    Shortcut(B_ENTER, B_COMMAND_KEY);
    kit_testing::FlushGui();
    EXPECT_EQ(kit_testing::Inspect(listwindow, kStatusViewName).text,
              "Cannot start no-such-editor");

    BRoster::SetCommandLauncher({});  // the real one: no such program in PATH
    setenv("TROVEX_EDITOR", "trovex-no-such-editor-here {file}", 1);
    // The hit row is still selected from before, so the shortcut can be repeated without another
    // click.
    Shortcut(B_ENTER, B_COMMAND_KEY);
    kit_testing::FlushGui();
    // The real launcher adds a reason after the colon, so only the text up to it is compared.
    EXPECT_EQ(kit_testing::Inspect(listwindow, kStatusViewName)
                  .text.rfind("Cannot start trovex-no-such-editor-here: ", 0),
              0u)
        << kit_testing::Inspect(listwindow, kStatusViewName).text;

    // The third failure is of plain opening: the file is removed while its row remains, and the
    // message names the path instead of a program.
    std::remove(a_.c_str());
    Invoke(RowOf(a_));
    kit_testing::FlushGui();
    EXPECT_EQ(kit_testing::Inspect(listwindow, kStatusViewName).text,
              "Cannot open " + a_ + ": it is no longer there");
}

}  // namespace
