// The whole program driven through its real widgets, as a user would: type, click "Begin", watch
// the rows arrive, cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/HApplication.h"
#include "options/HWindowControl.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/testing/KitTesting.h"
#include "platform/text/TextArena.h"
#include "results/HListWindow.h"
#include "results/MatchList.h"
#include "search/state/SearchState.h"
#include "search/state/SearchThread.h"
#include "tests/support/ScopedSearchGlobals.h"
#include "tests/support/TempTree.h"

namespace {

using kit_testing::GuiRow;

// The rows of the Qt view as text: a file row as its text, a hit row as a TAB and its text, the
// rows of each file kept together but the files sorted (the walk goes in directory order).
std::vector<std::string> sorted_groups(const std::vector<GuiRow>& rows)
{
    // An inner vector holds one file row followed by its hit rows, so that the sort moves a file
    // and its hits as one block.
    std::vector<std::vector<std::string>> groups;
    for (const GuiRow& row : rows) {
        // Level 0 marks a file row and opens a new group. A row at another level joins the last
        // group, and is dropped if no file row has come yet, since back() on an empty vector is
        // undefined.
        if (row.level == 0)
            groups.push_back({row.text});
        else if (!groups.empty())
            groups.back().push_back("\t" + row.text);
    }
    // Groups compare element by element, so the file's text decides first: the group of
    // "docs/readme.txt" goes before that of "main.c" whatever their hits say. The order inside a
    // group is not touched.
    std::sort(groups.begin(), groups.end());
    std::vector<std::string> flat;
    for (const auto& group : groups)
        flat.insert(flat.end(), group.begin(), group.end());
    return flat;
}

// The rows of the result list as `rg -o -n --with-filename` prints matches: "PATH:LINE:MATCH"
// for each hit row, MATCH being the row's highlight; the files sorted, each one's rows in order.
std::vector<std::string> match_rows()
{
    std::vector<std::pair<std::string, std::string>> rows;
    std::string path;
    for (int32_t i = 0; i < num_items_in_list; ++i) {
        const MatchEntry& entry = *match_list[i];
        // The list is flat: a file entry gives the path for the hit entries after it, up to the
        // next file entry.
        if (entry.is_file()) {
            path = entry.text();
            continue;
        }
        const RowText& text = *entry.item.StoredText();
        rows.emplace_back(path,
                          path + ":" + std::to_string(entry.line_number()) + ":" +
                              std::string(text.View().substr(text.mark_offset, text.mark_length)));
    }
    // The comparison looks at the path alone, so the sort has to be stable to keep the hits of one
    // file in the order the list holds them.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> flat;
    for (auto& row : rows)
        flat.push_back(std::move(row.second));
    return flat;
}

// What `rg -o -n` prints for the same search, in the same order; `flags` picks the engine (-P or
// -F), whole words and case.
std::vector<std::string> ripgrep_rows(const std::string& flags, const std::string& pattern,
                                      const std::string& directory)
{
    // The shell leaves backslashes alone inside single quotes, so a pattern reaches rg as the
    // table has it; for the same reason neither the pattern nor the directory may contain a single
    // quote. --no-config keeps a user's settings from changing the output, and --sort path gives
    // the file order that match_rows() is compared against.
    const std::string command = "rg --no-config -o -n --no-heading --with-filename --sort path " +
                                flags + " -e '" + pattern + "' '" + directory + "'";
    std::vector<std::string> rows;
    FILE* out = popen(command.c_str(), "r");
    // A command that can't be started gives no rows, which the calling test reports through its
    // check that the expected rows aren't empty.
    if (out == nullptr)
        return rows;
    std::string line;
    // The character stays an int until it has been compared with EOF; as a char, a byte 0xFF could
    // be taken for the end.
    for (int c = fgetc(out); c != EOF; c = fgetc(out)) {
        if (c != '\n') {
            line += static_cast<char>(c);
        } else {
            rows.push_back(line);
            line.clear();
        }
    }
    pclose(out);
    return rows;
}

// Lines of source-like text for the regex rows: names, calls, numbers and words that the table's
// patterns find, nearly find or find only as part of a longer word.
std::string generated_source(std::mt19937& random, int lines)
{
    // Several tokens are near misses of one another. "12345678901234" has the 14 digits that
    // [0-9]{14,} needs and "1234567890123" has 13; "abcdefg123_wxyz" has the three digits another
    // pattern asks for and "abcdef12_wxyz" has two. Changing a token can leave a pattern without
    // matches, and the test fails on that.
    static const char* const kTokens[] = {"mutex_lock(",
                                          "mutex_unlock(&m)",
                                          "mutex_trylock(",
                                          "struct file_ops",
                                          "struct a_ops_x",
                                          "struct  b_ops;",
                                          "spin_unlock_irqrestore(",
                                          "raw_spin_unlock_irqrestore(l, f)",
                                          "12345678901234",
                                          "1234567890123",
                                          "x123456789012345678",
                                          "abcdefg123_wxyz",
                                          "abcdef12_wxyz",
                                          "PM_SUSPEND",
                                          "pm_suspend_ops",
                                          "Pm_Suspend",
                                          "list_add",
                                          "list_add_tail",
                                          "xlist_add",
                                          "LIST_ADD(",
                                          "abc",
                                          "acb",
                                          "bac",
                                          "\t",
                                          "(",
                                          ")",
                                          ";",
                                          "int",
                                          "a",
                                          "c",
                                          "42"};
    // The empty gap glues neighbours together: "list_add" and "abc" become "list_addabc", where
    // "list_add" is no longer a whole word.
    static const char* const kGaps[] = {" ", "", "\t", "  "};
    std::string text;
    for (int line = 0; line < lines; ++line) {
        // The remainder gives 0 to 7 tokens; with 0 the line is empty, so the patterns meet empty
        // lines as well.
        const int tokens = static_cast<int>(random() % 8);
        for (int t = 0; t < tokens; ++t) {
            if (t > 0)
                text += kGaps[random() % std::size(kGaps)];
            text += kTokens[random() % std::size(kTokens)];
        }
        text += '\n';
    }
    return text;
}

// Fixture that builds a small tree and a real application for each test. A test passes its steps
// to Run(), which executes them inside the application's loop; the helpers work on window_ and on
// the global result window and match list. The ASSERT macros in a helper return from that helper
// alone, so the calling test goes on after such a failure.
class EndToEndTest : public testing::Test {
  protected:
    void SetUp() override
    {
        kit_testing::SetAlertAutoAnswer(0);
        tree_.file("main.c", "int main() { return Needle(); }\n");
        tree_.file("src/util.h", "#define NEEDLE 1\n\nint needle_count;\n");
        tree_.file("src/deep/er/x.cpp", "nothing to see\n");
        tree_.file("src/deep/er/y.cpp", "needle needle\n");
        tree_.file("docs/readme.txt", "a needle in the docs\n");
        // The tree has a link to a directory and a link to a file because they are treated
        // differently: the expected rows of the first search include main-link.c but nothing below
        // src-link.
        tree_.link("src-link", tree_.path("src"));
        tree_.link("main-link.c", tree_.path("main.c"));
        app_ = new HApplication;
        window_ = app_->control_window;
    }
    void TearDown() override
    {
        // The application goes first, while alerts are still answered automatically. The record of
        // answered alerts is emptied last, so that a later test's check for no alerts doesn't see
        // those of this one.
        delete app_;
        kit_testing::SetAlertAutoAnswer(std::nullopt);
        kit_testing::TakeAnsweredAlerts();
    }

    void Type(const char* field, const std::string& text)
    {
        // Typing adds to what the field holds, so the text left from an earlier search is removed
        // first.
        ASSERT_TRUE(kit_testing::ClearText(window_, field));
        ASSERT_TRUE(kit_testing::TypeText(window_, field, text));
    }
    bool ButtonReads(const char* label)
    {
        // Pending GUI work is done first, so that the label read is the current one and not one
        // about to be replaced.
        kit_testing::FlushGui();
        return kit_testing::Inspect(window_, kBeginButtonName).text == label;
    }
    // Clicks "Begin" and waits until the button reads "Begin" again.
    void Search()
    {
        // The number is read before the click, because the button reads "Begin" before a search as
        // well as after it. Waiting for the label alone could succeed at once, before the new
        // search has started.
        const int64_t before = current_search_number();
        ASSERT_TRUE(kit_testing::Click(window_, kBeginButtonName));
        ASSERT_TRUE(kit_testing::RunGuiUntil(
            [&] { return current_search_number() > before && ButtonReads("Begin"); }, 60000));
        stop_search_and_wait();  // the thread has posted its 'halt'; let it end
        kit_testing::FlushGui();
    }
    std::vector<std::string> Rows()
    {
        return sorted_groups(kit_testing::GuiRows(listwindow, kResultListName));
    }
    // Ticks or clears a check box as a click does.
    void SetBox(const char* box, bool checked)
    {
        // A click toggles the box, so it is made only when the state differs; the check afterwards
        // shows that the click took effect.
        if (kit_testing::Inspect(window_, box).checked != checked) {
            ASSERT_TRUE(kit_testing::Click(window_, box));
        }
        ASSERT_EQ(kit_testing::Inspect(window_, box).checked, checked) << box;
    }
    // Queues the driver and then enters the application's loop, which ends once the window is
    // closed. An ASSERT that fails in the driver leaves just the driver's lambda, so the close
    // request after it is still made and Run() returns. The driver is captured by value as it runs
    // later; the locals it refers to live on in the test until Run() returns.
    void Run(std::function<void()> driver)
    {
        kit_testing::RunOnGuiSoon([this, driver] {
            driver();
            kit_testing::RequestClose(window_);
        });
        app_->Run();
    }

    ScopedSearchGlobals globals_;  // the options outlive the application object
    // Destroyed after TearDown() has deleted the application, so the files outlast the program
    // that searches them.
    TempTree tree_;
    // Owned by the fixture: created in SetUp(), deleted in TearDown().
    HApplication* app_ = nullptr;
    // Taken from the application and not deleted here; not to be used once app_ is gone.
    HWindowControl* window_ = nullptr;
};

// Three searches in one window, where each changes the options the previous one left. The clicks
// are toggles, so the expected rows depend on the order of the steps.
TEST_F(EndToEndTest, SearchesATreeWithItsOptions)
{
    Run([&] {
        Type(kSearchTextName, "needle");
        Type(kDirectoryTextName, tree_.root());
        listwindow->Hide();  // as if the user had put it away
        kit_testing::FlushGui();
        ASSERT_FALSE(kit_testing::IsOnScreen(listwindow));
        Search();
        EXPECT_TRUE(kit_testing::IsOnScreen(listwindow)) << "a search brings its results back";
        // Ignore case is on at start.
        EXPECT_EQ(Rows(), (std::vector<std::string>{
                              tree_.path("docs/readme.txt"),
                              "\t   1   a needle in the docs",
                              tree_.path("main-link.c"),
                              "\t   1   int main() { return Needle(); }",
                              tree_.path("main.c"),
                              "\t   1   int main() { return Needle(); }",
                              tree_.path("src/deep/er/y.cpp"),
                              "\t   1   needle needle",
                              "\t   1   needle needle",
                              tree_.path("src/util.h"),
                              "\t   1   #define NEEDLE 1",
                              "\t   3   int needle_count;",
                          }));

        ASSERT_TRUE(kit_testing::Click(window_, kIgnoreCaseCheckBoxName));
        ASSERT_TRUE(kit_testing::Click(window_, kLimitScopeCheckBoxName));
        Type(kFileScopeTextName, "h cpp");
        Search();
        EXPECT_EQ(Rows(), (std::vector<std::string>{
                              tree_.path("src/deep/er/y.cpp"),
                              "\t   1   needle needle",
                              "\t   1   needle needle",
                              tree_.path("src/util.h"),
                              "\t   3   int needle_count;",
                          }));

        // Subdirectories are switched off and the scope limit is lifted again. That leaves main.c
        // and its link directly in the tree, and both hold "Needle" with a capital, which the
        // case-sensitive search passes over.
        ASSERT_TRUE(kit_testing::Click(window_, kSubdirectoryCheckBoxName));
        ASSERT_TRUE(kit_testing::Click(window_, kLimitScopeCheckBoxName));
        Search();
        EXPECT_TRUE(Rows().empty()) << "no file directly in the tree holds the lower-case needle";

        EXPECT_EQ(kit_testing::MenuItemLabels(window_, kHistoryBarName, 0)[0], tree_.root());
        EXPECT_TRUE(kit_testing::TakeAnsweredAlerts().empty());
    });
}

TEST_F(EndToEndTest, RegexAndWholeWordRowsAreRipgrepsMatches)
{
    if (std::system("command -v rg >/dev/null") != 0)
        GTEST_SKIP() << "rg is not installed";
    // The seed is fixed and the standard defines the sequence of mt19937, so the files are the
    // same in every run and a failure can be repeated.
    std::mt19937 random(18);
    for (const char* name : {"gen/a.c", "gen/b.h", "gen/sub/c.c", "gen/sub/d.h", "gen/sub/e/f.c"})
        tree_.file(name, generated_source(random, 80));
    struct Case {
        const char* pattern;
        bool regex, whole_word, ignore_case;
    };
    // The rows aim at the edges of the generated tokens: the first finds "mutex_lock(" and
    // "mutex_unlock(" but not "mutex_trylock(", and the second finds "struct file_ops" but neither
    // "struct a_ops_x", where a word character follows, nor "struct  b_ops;" with its two spaces.
    const Case cases[] = {
        {"mutex_(lock|unlock)\\(", true, false, false},
        {"\\bstruct \\w+_ops\\b", true, false, false},
        {"\\w+_unlock_irqrestore\\(", true, false, false},
        {"[0-9]{14,}", true, false, false},
        {"\\b[a-z]{6,}[0-9]{3}_[a-z]{4,}\\b", true, false, false},
        {"pm_suspend\\w*", true, false, true},
        {"list_add", false, true, false},
        {"List_Add", false, true, true},
        {"list_\\w+|\\d+", true, true, false},  // whole words: a shorter match, a later start
        {"^\\s*\\w+|\\w+\\)?$", true, false, false},
        {"a[^b]*c", true, false, false},  // would cross lines if the engine were let
        {"(?i)MUTEX_\\w+", true, false, false},
        {"\\W+MUTEX_T", true, false, true},  // as typed: lowered, \W would be \w
    };
    Run([&] {
        Type(kDirectoryTextName, tree_.path("gen"));
        // The cases share one window, so each sets all three boxes to a definite state instead of
        // relying on what the case before left.
        for (const Case& c : cases) {
            SetBox(kRegexCheckBoxName, c.regex);
            SetBox(kWholeWordCheckBoxName, c.whole_word);
            SetBox(kIgnoreCaseCheckBoxName, c.ignore_case);
            Type(kSearchTextName, c.pattern);
            Search();
            // match_rows() reads the match list and not the view, so the two are first shown to
            // have the same number of rows.
            ASSERT_EQ(kit_testing::GuiRows(listwindow, kResultListName).size(),
                      static_cast<size_t>(num_items_in_list));
            // The flags mirror the boxes: the case "list_add" with whole words and case counting
            // gives "-F -w -s". The -s asks for case sensitivity outright.
            const std::string flags = std::string(c.regex ? "-P" : "-F") +
                                      (c.whole_word ? " -w" : "") + (c.ignore_case ? " -i" : " -s");
            const std::vector<std::string> expected =
                ripgrep_rows(flags, c.pattern, tree_.path("gen"));
            // Without this, a case would pass when rg printed nothing and the program found
            // nothing.
            EXPECT_FALSE(expected.empty()) << c.pattern;
            EXPECT_EQ(match_rows(), expected) << c.pattern;
        }
        EXPECT_TRUE(kit_testing::TakeAnsweredAlerts().empty());
    });
}

TEST_F(EndToEndTest, CancelStopsALargeSearchWithAConsistentList)
{
    for (int d = 0; d < 40; ++d)
        for (int f = 0; f < 50; ++f)
            tree_.file("big/d" + std::to_string(d) + "/f" + std::to_string(f) + ".c",
                       std::string(20000, 'x') + "\nneedle\n" + std::string(20000, 'y') + "\n");
    std::string huge = tree_.file("big/zzz/zeros.c", "needle\n");
    // Growing the file this way adds zeros after the "needle" line without writing them. 1 << 40
    // bytes is 1 TiB; where the file system refuses that size, 64 << 30 bytes, 64 GiB, is tried.
    ASSERT_TRUE(truncate(huge.c_str(), 1LL << 40) == 0 || truncate(huge.c_str(), 64LL << 30) == 0);

    Run([&] {
        Type(kSearchTextName, "needle");
        Type(kDirectoryTextName, tree_.path("big"));
        ASSERT_TRUE(kit_testing::Click(window_, kBeginButtonName));
        // One button both starts and cancels, so its label has to change before it is clicked
        // again.
        ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return ButtonReads("Cancel"); }))
            << "flag " << search_in_progress_flag << " rows " << num_items_in_list << " alerts "
            << kit_testing::TakeAnsweredAlerts().size() << " label "
            << kit_testing::Inspect(window_, kBeginButtonName).text;
        // The folder lists the huge file before or after the others, as its order has it: the
        // search is well under way once ten rows show, or once the huge file's row shows while it
        // is read.
        ASSERT_TRUE(kit_testing::RunGuiUntil([&] {
            const std::vector<GuiRow> shown = kit_testing::GuiRows(listwindow, kResultListName);
            return shown.size() > 10 ||
                   (!shown.empty() && shown.back().text.find("zeros.c") != std::string::npos);
        }));
        // While it runs, the status line follows it: counts so far and the folder being searched.
        const std::regex running(
            "[0-9,]+ files? searched, [0-9,]+ hits? so far: " + tree_.path("big") + "/.*");
        // The status line is updated while the search runs, so it is polled until the whole text
        // fits the pattern.
        EXPECT_TRUE(kit_testing::RunGuiUntil([&] {
            return std::regex_match(kit_testing::Inspect(listwindow, kStatusViewName).text,
                                    running);
        })) << kit_testing::Inspect(listwindow, kStatusViewName).text;
        ASSERT_TRUE(kit_testing::Click(window_, kBeginButtonName));
        ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return ButtonReads("Begin"); }));
        // Once the stopped thread has ended, the view and the lists must agree.
        stop_search_and_wait();
        // Rows the thread handed over before it ended may still wait in the GUI's queue; they have
        // to be in the view before it is read.
        kit_testing::FlushGui();
        std::vector<GuiRow> rows = kit_testing::GuiRows(listwindow, kResultListName);
        // Fatal on purpose: the loop below uses the view's row numbers as indexes into match_list,
        // which is valid only if both have the same length.
        ASSERT_EQ(static_cast<int32_t>(rows.size()), num_items_in_list);
        const auto file_rows =
            std::count_if(rows.begin(), rows.end(), [](const GuiRow& r) { return r.level == 0; });
        // Rows that aren't file rows are hits: 12 rows with 6 file rows give "Cancelled: 6 hits in
        // 6 files so far".
        const std::string cancelled = "Cancelled: " + std::to_string(rows.size() - file_rows) +
                                      " hits in " + std::to_string(file_rows) + " files so far";
        EXPECT_TRUE(kit_testing::RunGuiUntil([&] {
            return kit_testing::Inspect(listwindow, kStatusViewName).text == cancelled;
        })) << kit_testing::Inspect(listwindow, kStatusViewName).text
            << " instead of " << cancelled;
        for (size_t i = 0; i < rows.size(); ++i) {
            ASSERT_NE(match_list[i], nullptr);
            EXPECT_EQ(rows[i].text, match_list[i]->item.Text()) << i;
            EXPECT_EQ(rows[i].level == 0, match_list[i]->is_file()) << i;
            if (rows[i].level == 0) {
                // The last row has no successor, so this must stop the test before rows[i + 1] is
                // read.
                ASSERT_LT(i + 1, rows.size()) << "a file row left without hits: " << rows[i].text;
                EXPECT_EQ(rows[i + 1].level, 1) << "a file row left without hits: " << rows[i].text;
            }
        }
    });
}

TEST_F(EndToEndTest, EscapeInEitherWindowCancelsARunningSearch)
{
    // Reading a terabyte of zeros keeps the search running until it is cancelled.
    std::string huge = tree_.file("slow/zeros.c", "needle\n");
    ASSERT_TRUE(truncate(huge.c_str(), 1LL << 40) == 0 || truncate(huge.c_str(), 64LL << 30) == 0);

    Run([&] {
        Type(kSearchTextName, "needle");
        Type(kDirectoryTextName, tree_.path("slow"));
        // Two rounds, one for each window that receives the Escape. Both searches are started from
        // the options window, whichever window then cancels.
        for (BWindow* window :
             {static_cast<BWindow*>(listwindow), static_cast<BWindow*>(window_)}) {
            ASSERT_TRUE(kit_testing::Click(window_, kBeginButtonName));
            ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return ButtonReads("Cancel"); }));
            const char* view = window == listwindow ? kResultListName : kBeginButtonName;
            ASSERT_TRUE(kit_testing::PressShortcut(window, view, B_ESCAPE, 0));
            EXPECT_TRUE(kit_testing::RunGuiUntil([&] { return ButtonReads("Begin"); })) << view;
            // The label can return to "Begin" before the thread has ended, so the thread is waited
            // for before the next round starts another search.
            stop_search_and_wait();
        }
        // Idle, Escape does nothing.
        ASSERT_TRUE(kit_testing::PressShortcut(window_, kSearchTextName, B_ESCAPE, 0));
        EXPECT_TRUE(ButtonReads("Begin"));
        EXPECT_TRUE(kit_testing::Inspect(window_, kSearchTextName).enabled);
    });
}

}  // namespace

namespace {

TEST_F(EndToEndTest, CtrlFInTheResultWindowBringsBackTheSearchFieldSelected)
{
    Run([&] {
        Type(kSearchTextName, "needle");
        ASSERT_TRUE(kit_testing::Click(listwindow, kResultListName));
        // The focus is known to be in the list before the shortcut is pressed, so a focused search
        // field afterwards is the shortcut's doing.
        ASSERT_EQ(kit_testing::FocusedView(listwindow), kResultListName);
        ASSERT_TRUE(kit_testing::PressShortcut(listwindow, kResultListName, 'F', B_COMMAND_KEY));
        // The key goes to the result window but the field belongs to the other one, so that
        // window's looper is given time to act before its field is examined.
        ASSERT_TRUE(kit_testing::WaitForLooper(window_));
        EXPECT_TRUE(kit_testing::RunGuiUntil([&] {
            // Focus and selection are taken from a single inspection, so both must hold at the
            // same moment. With the whole word selected, the next typing replaces it.
            const kit_testing::WidgetInfo field = kit_testing::Inspect(window_, kSearchTextName);
            return field.focused && field.selected_text == "needle";
        }));
        EXPECT_EQ(kit_testing::FocusedView(window_), kSearchTextName);
    });
}

}  // namespace
