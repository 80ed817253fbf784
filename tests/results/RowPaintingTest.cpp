// What the result rows show, through the real widgets, as the data the view paints from: each
// hit row's own occurrence highlighted and in view, file rows cut in the middle with the start
// folder quieter, names that are not text made visible, and a new search starting at the top.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/KitTesting.h"
#include "platform/text/RowTextLayout.h"
#include "tests/support/SearchHarness.h"
#include "tests/support/TempTree.h"

namespace {

using Style = RowRun::Style;

std::string text_of(const std::vector<RowRun>& runs, Style style)
{
    std::string out;
    for (const RowRun& run : runs)
        if (run.style == style)
            out += run.text;
    return out;
}

int columns(const std::vector<RowRun>& runs)
{
    int count = 0;
    for (unsigned char c : joined_runs(runs))
        count += (c & 0xC0) != 0x80;
    return count;
}

class RowPaintingTest : public testing::Test {
  protected:
    std::vector<std::vector<RowRun>> Layouts()
    {
        EXPECT_TRUE(kit_testing::WaitForLooper(listwindow));
        kit_testing::FlushGui();
        std::vector<std::vector<RowRun>> all;
        const int count =
            static_cast<int>(kit_testing::ShownGuiRows(listwindow, kResultListName).size());
        for (int i = 0; i < count; ++i)
            all.push_back(kit_testing::ShownRowLayout(listwindow, kResultListName, i));
        return all;
    }

    SearchHarness harness_;
    TempTree tree_;
};

TEST_F(RowPaintingTest, ANulShowsAsAnEscapeAndEndsNothing)
{
    tree_.file("a.o", std::string("\x7f"
                                  "ELF\0needle\0needle\n",
                                  19));
    ASSERT_TRUE(harness_.Run("needle", tree_.root()));
    const std::vector<std::vector<RowRun>> rows = Layouts();
    ASSERT_EQ(rows.size(), 3u);  // the file and both hits of its one line
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(joined_runs(rows[i]), "   1   \\x7FELF\\x00needle\\x00needle");
    EXPECT_NE(rows[1], rows[2]);  // each marks its own occurrence
    EXPECT_EQ(rows[2].back(), (RowRun{Style::kMark, "needle"}));
    EXPECT_EQ(rows[1][rows[1].size() - 3], (RowRun{Style::kMark, "needle"}));
}

TEST_F(RowPaintingTest, EachHitRowShowsItsOwnOccurrence)
{
    const std::string far =
        "SEQCOUNT_LOCKNAME(raw_spinlock, raw_spinlock_t, false, s->lock, raw_spin, "
        "raw_spin_lock(s->lock)) /* the needle */";
    tree_.file("a.c", "\t\t\t\t\t\t\tif (needle(&m))\n" + far + "\nneedle and needle\n");
    ASSERT_TRUE(harness_.Run("needle", tree_.root()));
    const std::vector<std::vector<RowRun>> rows = Layouts();
    ASSERT_EQ(rows.size(), 5u);  // the file and four hits

    std::vector<std::string> shown;
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(text_of(rows[i], Style::kMark), "needle") << joined_runs(rows[i]);
        shown.push_back(joined_runs(rows[i]));
    }
    // Tabs are 8 columns, and the seven of them leave the hit in view with the line number.
    EXPECT_EQ(shown[0].rfind("   1   ", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find("if ("), std::string::npos) << shown[0];
    // The far occurrence is brought into view past a cut.
    EXPECT_EQ(shown[1].rfind("   2   " + std::string(kRowCutMark), 0), 0u) << shown[1];
    // Two occurrences on one line: two rows that mark different places.
    EXPECT_EQ(shown[2], shown[3]);
    EXPECT_NE(rows[2], rows[3]);
    EXPECT_EQ(rows[3][1], (RowRun{Style::kMark, "needle"}));
    EXPECT_EQ(rows[4].back(), (RowRun{Style::kMark, "needle"}));

    // Narrower, every hit still shows, within the width.
    ASSERT_TRUE(listwindow->Lock());
    listwindow->ResizeTo(220, 300);
    listwindow->Unlock();
    kit_testing::FlushGui();
    for (const std::vector<RowRun>& row : Layouts()) {
        if (&row != &rows[0]) {
            EXPECT_LE(columns(row), 60);
        }
    }
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ(text_of(Layouts()[i], Style::kMark), "needle") << joined_runs(Layouts()[i]);

    // The tooltip holds the whole line, as the row shows it, in lines of a readable length.
    std::string tip = kit_testing::RowToolTipText(listwindow, kResultListName, 2);
    EXPECT_NE(tip.find('\n'), std::string::npos);
    std::erase(tip, '\n');
    EXPECT_EQ(tip, "   2   " + far);
}

TEST_F(RowPaintingTest, AnExcerptOfAVeryLongLineShowsItsOccurrence)
{
    tree_.file("long.c", std::string(70000, 'x') + " needle " + std::string(70000, 'y') + "\n");
    ASSERT_TRUE(harness_.Run("needle", tree_.root()));
    const std::vector<std::vector<RowRun>> rows = Layouts();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(text_of(rows[1], Style::kMark), "needle") << joined_runs(rows[1]);
    EXPECT_EQ(joined_runs(rows[1]).rfind("   1   " + std::string(kRowCutMark), 0), 0u)
        << joined_runs(rows[1]);
}

// What a row shows of a line is what the line holds: no Windows line end, and the characters
// that would reorder or hide text as escapes, in the row and in its tooltip.
TEST_F(RowPaintingTest, HitRowsShowNoLineEndAndEscapeBidiControls)
{
    tree_.file("crlf.c", "needle\r\n}\u202e{ needle\r\n");
    ASSERT_TRUE(harness_.Run("needle", tree_.root()));
    const std::vector<std::vector<RowRun>> rows = Layouts();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(joined_runs(rows[1]), "   1   needle");
    EXPECT_EQ(joined_runs(rows[2]), "   2   }\\u{202E}{ needle");
    EXPECT_EQ(text_of(rows[2], Style::kSymbol), "\\u{202E}");
    EXPECT_EQ(kit_testing::RowToolTipText(listwindow, kResultListName, 1), "   1   needle");
    EXPECT_EQ(kit_testing::RowToolTipText(listwindow, kResultListName, 2),
              "   2   }\\u{202E}{ needle");
}

TEST_F(RowPaintingTest, FileRowsKeepTheirNameAndShowNamesThatAreNotText)
{
    const std::string deep =
        "a-rather-long-folder-name/another-long-folder-name/and-one-more-level";
    tree_.file(deep + "/first_file_with_a_name.c", "needle\n");
    tree_.file(deep + "/second_file_with_a_name.c", "needle\n");
    tree_.file("bad\xff\nname.c", "needle\n");
    ASSERT_TRUE(listwindow->Lock());
    listwindow->ResizeTo(300, 300);
    listwindow->Unlock();
    ASSERT_TRUE(harness_.Run("needle", tree_.root()));
    kit_testing::FlushGui();

    int files = 0;
    for (const std::vector<RowRun>& row : Layouts()) {
        const std::string shown = joined_runs(row);
        if (shown.rfind("   1", 0) == 0)
            continue;  // a hit row
        ++files;
        EXPECT_EQ(text_of(row, Style::kQuiet), tree_.root() + "/") << "the start folder is quieter";
        const bool first = shown.find("first_file_with_a_name.c") != std::string::npos;
        const bool second = shown.find("second_file_with_a_name.c") != std::string::npos;
        const bool bad = shown.find("bad\\xFF↵name.c") != std::string::npos;
        EXPECT_TRUE(first || second || bad) << shown;
        if (!bad) {
            EXPECT_NE(shown.find(kRowCutMark), std::string::npos) << "cut in the middle: " << shown;
        }
    }
    EXPECT_EQ(files, 3);
}

TEST_F(RowPaintingTest, ANewSearchStartsAtTheTop)
{
    for (int i = 0; i < 60; ++i)
        tree_.file("f" + std::to_string(100 + i) + ".c", "needle\nneedle\n");
    ASSERT_TRUE(harness_.Run("needle", tree_.root()));
    kit_testing::FlushGui();
    const int last =
        static_cast<int>(kit_testing::ShownGuiRows(listwindow, kResultListName).size()) - 1;
    ASSERT_TRUE(kit_testing::ClickRow(listwindow, kResultListName, last));
    ASSERT_TRUE(kit_testing::WaitForLooper(listwindow));
    ASSERT_GT(kit_testing::ListScrollState(listwindow, kResultListName).value, 0);

    ASSERT_TRUE(harness_.Run("needle", tree_.root()));
    kit_testing::FlushGui();
    EXPECT_EQ(kit_testing::ListScrollState(listwindow, kResultListName).value, 0);
    EXPECT_EQ(kit_testing::ShownGuiRows(listwindow, kResultListName).size(),
              static_cast<size_t>(last + 1));
}

}  // namespace
