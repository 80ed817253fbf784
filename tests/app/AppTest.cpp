// The application's life: start, the out-of-memory path, directories handed to it, and quitting.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "app/HApplication.h"
#include "app/HFilePanel.h"
#include "options/HWindowControl.h"
#include "options/OptionsMessages.h"
#include "platform/appkit/AppDefs.h"
#include "platform/testing/KitTesting.h"
#include "results/HListWindow.h"
#include "search/state/SearchState.h"
#include "search/state/SearchThread.h"
#include "tests/support/ScopedSearchGlobals.h"
#include "tests/support/TempTree.h"

namespace {

// Copies the path while the lock is held, so callers compare a string that no other thread can
// change. An unset path has a null pointer, which std::string cannot be built from, hence the
// empty string.
std::string selected()
{
    std::lock_guard<std::mutex> guard(selected_path_lock);
    return selected_path.Path() ? selected_path.Path() : "";
}

void select(const char* path)
{
    std::lock_guard<std::mutex> guard(selected_path_lock);
    selected_path = path;
}

// The window is locked while its text is copied. If the lock fails the result is "<gone>", which
// matches no folder the tests expect, so a comparison fails instead of touching the view.
std::string directory_field(HWindowControl* window)
{
    if (!window->Lock())
        return "<gone>";
    std::string text = window->directory_text->Text();
    window->Unlock();
    return text;
}

class AppTest : public testing::Test {
  protected:
    // Alerts are answered with button 0, so one raised during a test does not wait for a user.
    void SetUp() override { kit_testing::SetAlertAutoAnswer(0); }
    void TearDown() override
    {
        // The out-of-memory test installs an allocator that holds references to its own local
        // variables, so it must not stay in place once the test body has returned.
        HApplication::SetBufferAllocator({});
        kit_testing::SetAlertAutoAnswer(std::nullopt);
        // Empties the record of answered alerts, as tests here expect an exact number of them:
        // none after a normal start, one when memory runs out.
        kit_testing::TakeAnsweredAlerts();
    }
    // Runs the application with `driver` run from inside its loop, then closes the options
    // window as the user would, which ends the program (also when an assertion left the driver).
    static void RunWith(HApplication* app, std::function<void()> driver)
    {
        // Queued before Run, which blocks until the application quits. An ASSERT inside the driver
        // returns from the driver alone, so the close request still follows and Run can end.
        kit_testing::RunOnGuiSoon([app, driver] {
            driver();
            kit_testing::RequestClose(app->control_window);
        });
        app->Run();
    }

    // The options as every other test has them: a search reads every file unless a test says
    // otherwise (a file of zeros is not binary to it).
    ScopedSearchGlobals globals_;
};

TEST_F(AppTest, StartsBothWindowsAndQuitsWhenTheOptionsWindowCloses)
{
    auto* app = new HApplication;
    EXPECT_EQ(be_app, app);
    EXPECT_TRUE(kit_testing::TakeAnsweredAlerts().empty());
    ASSERT_NE(listwindow, nullptr);
    ASSERT_NE(app->control_window, nullptr);
    ASSERT_NE(glob_filepanel, nullptr) << "the chooser exists before the options window shows";
    EXPECT_TRUE(search_buffers_ready());
    EXPECT_EQ(search_halt_target, app->control_window);

    RunWith(app, [&] {
        kit_testing::FlushGui();
        EXPECT_TRUE(kit_testing::IsOnScreen(listwindow));
        // BRect takes left, top, right, bottom, so this frame is 400 wide and 300 high, and the
        // options window's below is 310 by 210.
        EXPECT_EQ(kit_testing::ShownFrame(listwindow), BRect(400, 100, 800, 400));
        EXPECT_TRUE(kit_testing::IsOnScreen(app->control_window));
        EXPECT_EQ(kit_testing::ShownFrame(app->control_window), BRect(20, 230, 330, 440));
        EXPECT_FALSE(glob_filepanel->IsShowing());
    });
    // Run returning leaves the application object alive. The test owns it and deletes it before
    // checking that the globals are cleared.
    delete app;
    EXPECT_EQ(be_app, nullptr);
    EXPECT_FALSE(search_buffers_ready());
}

TEST_F(AppTest, WithoutMemoryItSaysSoAndQuitsFreeingOnlyWhatItGot)
{
    std::vector<size_t> sizes_given;
    int calls = 0;
    // Has to be installed before the constructor runs, since that is where the buffers are
    // requested. Call 2 gets null while calls 1, 3 and 4 succeed, so three recorded sizes mean
    // that the constructor went on asking after the failure.
    HApplication::SetBufferAllocator([&](size_t size) -> char* {
        if (++calls == 2)
            return nullptr;  // the path buffer
        sizes_given.push_back(size);
        return new char[size];
    });
    auto* app = new HApplication;
    std::vector<kit_testing::AlertInfo> alerts = kit_testing::TakeAnsweredAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Error");
    EXPECT_EQ(alerts[0].text, "Not enough memory");
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"Damn"}));
    EXPECT_EQ(filename, nullptr);
    EXPECT_EQ(sizes_given.size(), 3u) << "every buffer but the one that failed";

    // "Begin" before the quit is handled starts nothing.
    const int64_t searches = current_search_number();
    app->control_window->PostMessage(kMsgBeginOrCancel);
    // PostMessage only queues the message. Without this wait the search number could be compared
    // before the window had handled it, and the check would prove nothing.
    ASSERT_TRUE(kit_testing::WaitForLooper(app->control_window));
    EXPECT_EQ(current_search_number(), searches);

    app->Run();  // the quit request posted by the constructor ends it
    delete app;
}

TEST_F(AppTest, TakesTheFirstEntryHandedOverWhenItIsAFolder)
{
    TempTree tree;
    const std::string folder = tree.dir("folder");
    const std::string file = tree.file("file.txt", "x");
    const std::string link = tree.link("folder-link", folder);
    // Splits at the last slash: "/tmp/t/file.txt" becomes the directory "/tmp/t" and the leaf
    // "file.txt".
    auto ref_of = [](const std::string& path) {
        size_t slash = path.rfind('/');
        return entry_ref(path.substr(0, slash).c_str(), path.substr(slash + 1).c_str());
    };
    struct Case {
        const char* what;
        std::vector<std::string> refs;
        bool refs_as_strings;
        std::string expected;  // "" : selected_path unchanged
    };
    // The third row shows that a folder behind a file is not looked for, as the first entry alone
    // decides. The link row expects the path of the link's target, not that of the link.
    const Case cases[] = {
        {"a folder", {folder}, false, folder},
        {"a file", {file}, false, ""},
        {"a file, then a folder", {file, folder}, false, ""},
        {"a link to a folder", {link}, false, folder},
        {"no refs", {}, false, ""},
        {"refs of another type", {folder}, true, ""},
    };

    auto* app = new HApplication;
    for (const Case& c : cases) {
        // Set again for every row, so that a path accepted by an earlier row cannot make a later
        // one pass.
        select("/unchanged");
        BMessage message(B_REFS_RECEIVED);
        for (const std::string& path : c.refs) {
            if (c.refs_as_strings) {
                // Same field name but string data, so a lookup for entry refs finds none in it.
                message.AddString("refs", path.c_str());
            } else {
                entry_ref ref = ref_of(path);
                message.AddRef("refs", &ref);
            }
        }
        app->RefsReceived(&message);
        // RefsReceived is called directly, before the application's loop runs. The directory field
        // belongs to a window with its own looper, which must catch up before the field is read.
        ASSERT_TRUE(kit_testing::WaitForLooper(app->control_window));
        const std::string wanted = c.expected.empty() ? "/unchanged" : c.expected;
        EXPECT_EQ(selected(), wanted) << c.what;
        // select() resets selected_path but not the field, which after a rejected row may still
        // show an earlier row's folder. It is therefore compared for accepted rows only.
        if (!c.expected.empty()) {
            EXPECT_EQ(directory_field(app->control_window), c.expected) << c.what;
        }
    }
    // No driver closes the options window here, so the quit request is queued first and Run ends
    // when it reaches it.
    app->PostMessage(B_QUIT_REQUESTED);
    app->Run();
    delete app;
}

TEST_F(AppTest, FoldersDroppedOrNamedOnTheCommandLineReachTheDirectoryField)
{
    TempTree tree;
    const std::string dropped = tree.dir("dropped");
    const std::string named = tree.dir("named");
    auto* app = new HApplication;
    RunWith(app, [&] {
        // The drop lands on the results window, yet the path has to show up in the options window.
        // That takes messages between loopers, so the field is polled rather than read once.
        kit_testing::DropPaths(listwindow, {dropped});
        EXPECT_TRUE(kit_testing::RunGuiUntil(
            [&] { return directory_field(app->control_window) == dropped; }));
        // The first entry handed over decides, so "--not-a-path" has to be dropped from the
        // arguments; if it became the first ref, the folder behind it would be ignored.
        const char* argv[] = {"trovex", "--not-a-path", named.c_str()};
        app->DeliverArgumentsAsRefs(3, argv);
        EXPECT_TRUE(kit_testing::RunGuiUntil(
            [&] { return directory_field(app->control_window) == named; }));
        EXPECT_EQ(selected(), named);
    });
    delete app;
}

TEST_F(AppTest, FolderNamesThatAreNotUtf8ArriveAsTheirBytes)
{
    TempTree tree;
    // The bytes 0xff and 0xfe occur nowhere in valid UTF-8. In the next name 0xe9 would open a
    // three-byte sequence, but "t" cannot continue one. Any conversion on the way would alter
    // these names and fail the comparisons.
    const std::string dropped = tree.dir("dropped-\xff\xfe");
    const std::string named = tree.dir("named-\xe9t\xe9");  // Latin-1, as an old archive has it
    auto* app = new HApplication;
    RunWith(app, [&] {
        kit_testing::DropPaths(listwindow, {dropped});
        EXPECT_TRUE(kit_testing::RunGuiUntil(
            [&] { return directory_field(app->control_window) == dropped; }));
        EXPECT_EQ(selected(), dropped);
        const char* argv[] = {"trovex", named.c_str()};
        app->DeliverArgumentsAsRefs(2, argv);
        EXPECT_TRUE(kit_testing::RunGuiUntil(
            [&] { return directory_field(app->control_window) == named; }));
        EXPECT_EQ(selected(), named);
    });
    delete app;
    // selected_path is a global that outlives the application, and the chooser test expects the
    // field to hold the default directory.
    select(default_start_directory());
}

TEST_F(AppTest, AFolderChosenInTheChooserEndsInTheDirectoryField)
{
    TempTree tree;
    const std::string folder = tree.dir("pick/me");
    // Gives "pick" exactly two entries, one folder and one file, which is the row count awaited
    // below.
    tree.file("pick/file.txt", "x");
    auto* app = new HApplication;
    RunWith(app, [&] {
        ASSERT_TRUE(kit_testing::Click(app->control_window, kDirectoryButtonName));
        BWindow* panel = glob_filepanel->Window();
        ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return kit_testing::IsOnScreen(panel); }));
        kit_testing::FlushGui();
        EXPECT_EQ(kit_testing::ShownTitle(panel), "Select search File or a Directory");
        EXPECT_EQ(kit_testing::Inspect(panel, "default button").text, "Select Directory");
        kit_testing::WidgetInfo select_file = kit_testing::Inspect(panel, "openbutton");
        kit_testing::WidgetInfo cancel = kit_testing::Inspect(panel, "cancel button");
        EXPECT_EQ(select_file.text, "Select File");
        EXPECT_EQ(select_file.y, cancel.y);
        EXPECT_EQ(select_file.height, cancel.height);
        EXPECT_LT(select_file.x, cancel.x);
        EXPECT_FALSE(select_file.enabled);

        // Cleared first so that the typed path does not mix with text already in the field.
        ASSERT_TRUE(kit_testing::ClearText(panel, "folder path"));
        ASSERT_TRUE(kit_testing::TypeText(panel, "folder path", tree.path("pick")));
        ASSERT_TRUE(kit_testing::PressKey(panel, "folder path", kit_testing::Key::Enter));
        ASSERT_TRUE(kit_testing::RunGuiUntil([&] {
            kit_testing::FlushGui();
            return kit_testing::GuiRows(panel, "entry list").size() == 2;
        }));
        // Folders come first: "me/", then "file.txt".
        auto select_file_enabled = [&] {
            kit_testing::FlushGui();
            return kit_testing::Inspect(panel, "openbutton").enabled;
        };
        ASSERT_TRUE(kit_testing::ClickRow(panel, "entry list", 1));
        EXPECT_TRUE(kit_testing::RunGuiUntil(select_file_enabled)) << "a file is selected";
        ASSERT_TRUE(kit_testing::Click(panel, "openbutton"));  // changes nothing
        ASSERT_TRUE(kit_testing::ClickRow(panel, "entry list", 0));
        EXPECT_TRUE(kit_testing::RunGuiUntil([&] { return !select_file_enabled(); }))
            << "a folder is selected";
        // "Select File" was clicked while a file was selected, and selecting the folder row has
        // not confirmed it, so the field must still show the default.
        EXPECT_EQ(directory_field(app->control_window), default_start_directory());

        // Row 0 is selected, so the button takes "pick/me" and not "pick", the folder being
        // listed.
        ASSERT_TRUE(kit_testing::Click(panel, "default button"));
        EXPECT_TRUE(kit_testing::RunGuiUntil(
            [&] { return directory_field(app->control_window) == folder; }));
        EXPECT_EQ(selected(), folder);
        EXPECT_TRUE(kit_testing::RunGuiUntil([&] { return !glob_filepanel->IsShowing(); }));
    });
    delete app;
}

TEST_F(AppTest, QuittingDuringASearchEndsTheSearchFirst)
{
    TempTree tree;
    std::string huge = tree.file("zeros.c", "needle\n");
    // Extends the file without writing data, to 1 TiB or, where the file system refuses that size,
    // to 64 GiB. The scan is then long enough to be still running when the window closes.
    ASSERT_TRUE(truncate(huge.c_str(), 1LL << 40) == 0 || truncate(huge.c_str(), 64LL << 30) == 0);
    auto* app = new HApplication;
    RunWith(app, [&] {
        HWindowControl* window = app->control_window;
        ASSERT_TRUE(window->Lock());
        window->directory_text->SetText(tree.root().c_str());
        window->search_text->SetText("needle");
        // Released before the click, because the window's own thread needs the lock to handle it.
        window->Unlock();
        ASSERT_TRUE(kit_testing::Click(window, kBeginButtonName));
        // The driver may not return before the search has started, or the window would close with
        // nothing to interrupt.
        ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return search_in_progress_flag.load(); }));
    });
    // Checked before the delete, so it shows that the search had ended by the time Run returned,
    // not merely once the destructor had run.
    EXPECT_FALSE(search_in_progress_flag);
    delete app;
}

}  // namespace
