// The result window's replace through the real widgets: the bar and its keys, the preview on the
// rows, the per-row choice, the questions, the status line and the undo.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/KitTesting.h"
#include "results/MatchList.h"
#include "results/ReplaceController.h"
#include "tests/support/SearchHarness.h"
#include "tests/support/TempTree.h"

namespace {

using Style = RowRun::Style;

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// `text` quoted for the shell.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class ReplaceWindowTest : public testing::Test {
  protected:
    void SetUp() override
    {
        // The journal goes to a state folder of the test's own.
        setenv("XDG_STATE_HOME", tree_.dir("state").c_str(), 1);
        harness_ = std::make_unique<SearchHarness>();
        a_ = tree_.file("src/a.c", "hit one\nhit two\n");
        b_ = tree_.file("src/b.c", "x\r\nhit three\r\n");
    }
    void TearDown() override
    {
        kit_testing::SetAlertAutoAnswer(std::nullopt);
        harness_.reset();
        unsetenv("XDG_STATE_HOME");
    }

    void Search(const std::string& needle, SearchOptions options = {})
    {
        ASSERT_TRUE(harness_->Run(needle, tree_.path("src"), options));
        kit_testing::FlushGui();
        ASSERT_EQ(kit_testing::GuiRowCount(listwindow, kResultListName), 5);
    }
    void Shortcut(uint32 key, uint32 modifiers, const char* view = kResultListName)
    {
        ASSERT_TRUE(kit_testing::PressShortcut(listwindow, view, key, modifiers));
        ASSERT_TRUE(kit_testing::WaitForLooper(listwindow));
        kit_testing::FlushGui();
    }
    // Shows the bar, types the replacement and replaces every hit, each question answered yes.
    void ReplaceAll(const std::string& replacement)
    {
        Shortcut('H', B_COMMAND_KEY);
        TypeReplacement(replacement);
        kit_testing::SetAlertAutoAnswer(1);
        Press(kReplaceButtonName);
        ASSERT_TRUE(StatusBecomes("Replaced ")) << Status();
        Shortcut('H', B_COMMAND_KEY, kReplaceFieldName);
    }
    void Press(const char* button)
    {
        ASSERT_TRUE(kit_testing::Click(listwindow, button));
        ASSERT_TRUE(kit_testing::WaitForLooper(listwindow));
    }
    void TypeReplacement(const std::string& text)
    {
        ASSERT_TRUE(kit_testing::TypeText(listwindow, kReplaceFieldName, text));
        ASSERT_TRUE(kit_testing::WaitForLooper(listwindow));
        kit_testing::FlushGui();
    }
    // The struck and the inserted text of a shown row, as "old>new"; "" for none.
    std::string Preview(int shown_row)
    {
        std::string struck, inserted;
        for (const RowRun& run :
             kit_testing::ShownRowLayout(listwindow, kResultListName, shown_row)) {
            if (run.style == Style::kStruck)
                struck += run.text;
            if (run.style == Style::kInserted)
                inserted += run.text;
        }
        return struck.empty() ? std::string() : struck + ">" + inserted;
    }
    std::vector<bool> Checked()
    {
        kit_testing::FlushGui();
        std::vector<bool> checked;
        for (const kit_testing::GuiRow& row : kit_testing::GuiRows(listwindow, kResultListName))
            checked.push_back(row.checked);
        return checked;
    }
    std::string Status() { return kit_testing::Inspect(listwindow, kStatusViewName).text; }
    // Waits until the status line begins with `start`.
    bool StatusBecomes(const std::string& start)
    {
        return kit_testing::RunGuiUntil([&] { return Status().rfind(start, 0) == 0; }, 20000);
    }
    std::vector<std::string> AlertTexts()
    {
        std::vector<std::string> texts;
        for (const kit_testing::AlertInfo& alert : kit_testing::TakeAnsweredAlerts())
            texts.push_back(alert.text);
        return texts;
    }

    TempTree tree_;
    std::unique_ptr<SearchHarness> harness_;
    std::string a_, b_;
};

TEST_F(ReplaceWindowTest, CtrlHShowsTheBarWhoseFieldPreviewsEveryHit)
{
    Search("hit");
    EXPECT_FALSE(kit_testing::Inspect(listwindow, kReplaceBarName).visible);
    EXPECT_EQ(Preview(1), "");

    Shortcut('H', B_COMMAND_KEY);
    const kit_testing::WidgetInfo field = kit_testing::Inspect(listwindow, kReplaceFieldName);
    EXPECT_TRUE(field.visible);
    EXPECT_TRUE(field.focused);
    EXPECT_EQ(field.label, "Replace with:");
    EXPECT_EQ(kit_testing::Inspect(listwindow, kReplaceButtonName).text, "Replace\u2026");
    // The list gives the bar its room: it starts below it.
    EXPECT_GE(kit_testing::Inspect(listwindow, kResultScrollViewName).y,
              kit_testing::Inspect(listwindow, kReplaceBarName).y +
                  kit_testing::Inspect(listwindow, kReplaceBarName).height);
    EXPECT_EQ(Preview(1), "");  // an empty field shows no change

    TypeReplacement("$1 HIT");  // literal: a dollar is a dollar
    EXPECT_EQ(Preview(0), "");  // a file row has no hit
    EXPECT_EQ(Preview(1), "hit>$1 HIT");
    EXPECT_EQ(Preview(4), "hit>$1 HIT");

    Shortcut('H', B_COMMAND_KEY, kReplaceFieldName);
    EXPECT_FALSE(kit_testing::Inspect(listwindow, kReplaceBarName).visible);
    EXPECT_EQ(Preview(1), "");
}

TEST_F(ReplaceWindowTest, WithARegularExpressionEachRowShowsItsOwnExpansion)
{
    SearchOptions options;
    options.regex = true;
    Search("h(i)t (\\w+)", options);
    Shortcut('H', B_COMMAND_KEY);
    TypeReplacement("${2}-$1$$");
    EXPECT_EQ(Preview(1), "hit one>one-i$");
    EXPECT_EQ(Preview(2), "hit two>two-i$");
    EXPECT_EQ(Preview(4), "hit three>three-i$");

    // A text the pattern cannot expand shows no preview and says why.
    TypeReplacement("$9");
    EXPECT_EQ(Preview(1), "");
    EXPECT_NE(Status().find("Replace with:"), std::string::npos) << Status();
}

TEST_F(ReplaceWindowTest, RowsAreLeftOutBySpaceAndTheirBoxesAndOnlyTheChosenAreWritten)
{
    Search("hit");
    Shortcut('H', B_COMMAND_KEY);
    TypeReplacement("HIT");
    EXPECT_EQ(Checked(), (std::vector<bool>{true, true, true, true, true}));

    // A hit's box: the file stays chosen while one of its hits is.
    ASSERT_TRUE(kit_testing::ClickRowCheckBox(listwindow, kResultListName, 1));
    ASSERT_TRUE(kit_testing::WaitForLooper(listwindow));
    EXPECT_EQ(Checked(), (std::vector<bool>{true, false, true, true, true}));
    EXPECT_EQ(Preview(1), "");  // a left-out row shows no change
    ASSERT_TRUE(kit_testing::ClickRowCheckBox(listwindow, kResultListName, 2));
    ASSERT_TRUE(kit_testing::WaitForLooper(listwindow));
    EXPECT_EQ(Checked(), (std::vector<bool>{false, false, false, true, true}));
    // Space on a file row takes its hits with it, both ways.
    ASSERT_TRUE(kit_testing::ClickRow(listwindow, kResultListName, 0));
    ASSERT_TRUE(kit_testing::PressKey(listwindow, kResultListName, kit_testing::Key::Space));
    ASSERT_TRUE(kit_testing::WaitForLooper(listwindow));
    EXPECT_EQ(Checked(), (std::vector<bool>{true, true, true, true, true}));
    ASSERT_TRUE(kit_testing::PressKey(listwindow, kResultListName, kit_testing::Key::Space));
    ASSERT_TRUE(kit_testing::WaitForLooper(listwindow));
    EXPECT_EQ(Checked(), (std::vector<bool>{false, false, false, true, true}));
    ASSERT_TRUE(kit_testing::ClickRowCheckBox(listwindow, kResultListName, 2));
    ASSERT_TRUE(kit_testing::WaitForLooper(listwindow));

    kit_testing::SetAlertAutoAnswer(1);
    Press(kReplaceButtonName);
    ASSERT_TRUE(StatusBecomes("Replaced ")) << Status();
    EXPECT_EQ(Status(), "Replaced 2 occurrences in 2 files");
    EXPECT_EQ(AlertTexts(), (std::vector<std::string>{"Replace 2 occurrences in 2 files?"}));
    EXPECT_EQ(contents(a_), "hit one\nHIT two\n");
    EXPECT_EQ(contents(b_), "x\r\nHIT three\r\n");  // its line ends as they were
}

TEST_F(ReplaceWindowTest, DeletingAsksOnceMoreAndCancelWritesNothing)
{
    Search("hit");
    Shortcut('H', B_COMMAND_KEY);
    kit_testing::SetAlertAutoAnswer(0);  // "Cancel"
    Press(kReplaceButtonName);
    EXPECT_EQ(AlertTexts(), (std::vector<std::string>{"Replace 3 occurrences in 2 files?"}));
    EXPECT_EQ(contents(a_), "hit one\nhit two\n");

    kit_testing::SetAlertAutoAnswer(1);
    Press(kReplaceButtonName);
    ASSERT_TRUE(StatusBecomes("Replaced ")) << Status();
    const std::vector<std::string> asked = AlertTexts();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(
        asked[1].rfind("The replacement is empty: 3 occurrences in 2 files will be deleted.", 0),
        0u)
        << asked[1];
    EXPECT_EQ(contents(a_), " one\n two\n");
}

TEST_F(ReplaceWindowTest, AFileChangedSinceTheSearchIsCountedAndUndoPutsTheRestBack)
{
    Search("hit");
    Shortcut('H', B_COMMAND_KEY);
    TypeReplacement("HIT");
    std::ofstream(a_, std::ios::binary | std::ios::trunc) << "x\nhit one\nhit two\n";
    kit_testing::SetAlertAutoAnswer(1);
    Press(kReplaceButtonName);
    ASSERT_TRUE(StatusBecomes("Replaced ")) << Status();
    EXPECT_EQ(Status(), "Replaced 1 occurrence in 1 file, 1 changed since the search");
    EXPECT_EQ(contents(a_), "x\nhit one\nhit two\n");
    EXPECT_EQ(contents(b_), "x\r\nHIT three\r\n");

    Shortcut('Z', B_COMMAND_KEY);
    ASSERT_TRUE(StatusBecomes("Undo Replace: ")) << Status();
    EXPECT_EQ(Status(), "Undo Replace: restored 1 file");
    EXPECT_EQ(contents(b_), "x\r\nhit three\r\n");

    Shortcut('Z', B_COMMAND_KEY);
    EXPECT_EQ(Status(), "There is no replace to undo");
}

TEST_F(ReplaceWindowTest, AFileTouchedSinceTheSearchIsCountedThoughItsTextIsTheSame)
{
    Search("hit");
    // The same bytes, a later modification time: only the stamp the search recorded tells.
    const struct timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 60, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, a_.c_str(), later, 0), 0);
    ReplaceAll("HIT");
    EXPECT_EQ(Status(), "Replaced 1 occurrence in 1 file, 1 changed since the search");
    EXPECT_EQ(contents(a_), "hit one\nhit two\n");
    EXPECT_EQ(contents(b_), "x\r\nHIT three\r\n");
}

// Every hit replaced from the window writes what perl -pi writes on the files rg lists: hits on a
// line too long for a row (shown as an excerpt), matches longer than a row marks, and rows the
// text budget shortened, whose hits the replace reads again from the file.
TEST_F(ReplaceWindowTest, ReplacingEveryHitWritesWhatPerlWrites)
{
    struct Case {
        const char* name;
        bool regex;
        bool ignore_case;
        const char* pattern;
        const char* replacement;
        const char* rg_flags;
        const char* perl;  // with $ENV{R} for a literal replacement
    };
    const Case cases[] = {
        {"literal", false, false, "foo", "b$1r", "-F", "s/\\Qfoo\\E/$ENV{R}/g"},
        {"ignore_case", false, true, "foo", "Q", "-F -i", "s/\\Qfoo\\E/$ENV{R}/gi"},
        {"captures", true, false, "(f\\w+)_(\\d+)", "$2-${1}", "-P", "s/(f\\w+)_(\\d+)/$2-$1/g"},
        {"long_match", true, false, "<(a+)>", "[$1]", "-P", "s/<(a+)>/[$1]/g"},
    };
    const std::string wide = "<" + std::string(300, 'a') + ">";
    const std::string long_line = std::string(30000, 'x') + " foo_1 " + std::string(40000, 'y') +
                                  "FOO " + std::string(20000, 'z') + wide + " foo";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"lf.c", "foo_12 Foo FOO foobar\n  int foo = foo_7(foo);\n"},
        {"crlf.c", "x\r\nfoo_3 <aa> " + wide + "\r\nno final foo"},
        {"min.js", "foo_4\n" + long_line + "\nfoo_5 after\n"},
        {"none.c", "nothing\n"},
    };
    for (const size_t budget : {size_t{0}, size_t{4096}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (budget != 0 ? ", a small text budget" : ""));
            TempTree ours, perls;
            for (const auto& [name, bytes] : files) {
                ours.file(name, bytes);
                perls.file(name, bytes);
            }
            set_match_list_text_budget(budget);
            SearchOptions options;
            options.regex = c.regex;
            options.ignore_case = c.ignore_case;
            ASSERT_TRUE(harness_->Run(c.pattern, ours.root(), options));
            set_match_list_text_budget(0);
            ReplaceAll(c.replacement);
            EXPECT_EQ(Status().find(','), std::string::npos) << Status();

            const std::string perl = "cd " + quoted(perls.root()) + " && rg -l -0 " + c.rg_flags +
                                     " -e " + quoted(c.pattern) + " | R=" + quoted(c.replacement) +
                                     " xargs -0 -r perl -pi -e " + quoted(c.perl);
            ASSERT_EQ(std::system(perl.c_str()), 0) << perl;
            for (const auto& [name, bytes] : files) {
                // Compared whole, not printed: a line is 90 kB long.
                const std::string written = contents(ours.path(name));
                EXPECT_TRUE(written == contents(perls.path(name)))
                    << name << ": " << written.size() << " bytes written";
            }
        }
    }
}

}  // namespace
