// The result window's preview, through the real widgets: the lines around the selected hit, the
// hit marked as in its row, for hit rows, file rows, UTF-16 files, long lines and files gone since
// the search; and a reader that stalls never holds the window.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/interface/BOutlineListView.h"
#include "platform/testing/KitTesting.h"
#include "results/HListWindow.h"
#include "tests/support/SearchHarness.h"
#include "tests/support/TempTree.h"

namespace {

// A source whose reads wait until the test lets them go.
class StallingSource : public trovex::source::ByteSource {
  public:
    struct Gate {
        std::mutex mutex;
        std::condition_variable open_cv;
        bool open = false;
        std::atomic<int> opened{0};
    };
    StallingSource(Gate* gate, std::string bytes) : gate_(gate), bytes_(std::move(bytes)) {}
    ssize_t Read(char* buf, size_t cap) override
    {
        std::unique_lock<std::mutex> lock(gate_->mutex);
        gate_->open_cv.wait(lock, [this] { return gate_->open; });
        const size_t n = std::min(cap, bytes_.size() - at_);
        bytes_.copy(buf, n, at_);
        at_ += n;
        return static_cast<ssize_t>(n);
    }

  private:
    Gate* gate_;
    std::string bytes_;
    size_t at_ = 0;
};

class PreviewWindowTest : public testing::Test {
  protected:
    // A stalled reader is let go before the window (and its reader) go.
    void TearDown() override { OpenGate(); }
    void OpenGate()
    {
        {
            std::lock_guard<std::mutex> lock(gate_.mutex);
            gate_.open = true;
        }
        gate_.open_cv.notify_all();
    }

    // The preview's rows once they are `expected` (or after a wait, whatever they are).
    static std::vector<std::string> PreviewRows(const std::vector<std::string>& expected)
    {
        std::vector<std::string> texts;
        kit_testing::RunGuiUntil([&] {
            texts.clear();
            for (const kit_testing::GuiRow& row :
                 kit_testing::GuiRows(listwindow, kPreviewListName))
                texts.push_back(row.text);
            return texts == expected;
        });
        return texts;
    }
    static void ExpectPreview(const std::vector<std::string>& expected)
    {
        EXPECT_EQ(PreviewRows(expected), expected);
    }
    // The marked text of the preview's row at `row`, as the painter lays it out.
    static std::string MarkOf(int row)
    {
        std::string mark;
        for (const RowRun& run : kit_testing::ShownRowLayout(listwindow, kPreviewListName, row))
            if (run.style == RowRun::Style::kMark)
                mark += run.text;
        return mark;
    }
    int RowOf(const std::string& text)
    {
        const std::vector<std::string> rows = harness_.KitRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }

    StallingSource::Gate gate_;  // declared first: it outlives the window's reader
    SearchHarness harness_;
    TempTree tree_;
};

std::string numbered_lines(int from, int to)
{
    std::string text;
    for (int i = from; i <= to; ++i)
        text += "line " + std::to_string(i) + (i == 5 ? " needle here" : "") + "\n";
    return text;
}

// What the preview shows of numbered_lines' hit.
const std::vector<std::string> kAroundLine5 = {
    "   2   line 2", "   3   line 3", "   4   line 4", "   5   line 5 needle here",
    "   6   line 6", "   7   line 7", "   8   line 8"};

TEST_F(PreviewWindowTest, AHitShowsThreeLinesEachSideNumberedWithTheHitMarked)
{
    tree_.file("a.c", numbered_lines(1, 10));
    ASSERT_TRUE(harness_.Run("needle", tree_.root()));
    // The hit row and its file row show the same lines: the file row's are its first hit's.
    for (const int row : {RowOf("needle here"), RowOf("a.c")}) {
        ASSERT_TRUE(kit_testing::ClickRow(listwindow, kResultListName, row));
        ExpectPreview(kAroundLine5);
        EXPECT_EQ(MarkOf(3), "needle");
        EXPECT_EQ(MarkOf(2), "");
    }
    // At the file's start and end, only the lines there are.
    tree_.file("b/b.c", "needle first\nsecond\n");
    ASSERT_TRUE(harness_.Run("needle", tree_.path("b")));
    ASSERT_TRUE(kit_testing::ClickRow(listwindow, kResultListName, RowOf("needle first")));
    ExpectPreview({"   1   needle first", "   2   second"});
}

TEST_F(PreviewWindowTest, AUtf16FileIsShownDecodedAndALongLineCutAroundItsHit)
{
    // "x\r\n\tneedle\r\n" in UTF-16LE with its byte-order mark.
    std::string utf16("\xFF\xFE", 2);
    for (const char c : std::string("x\r\n\tneedle\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    tree_.file("wide/wide.c", utf16);
    SearchOptions decoded;
    decoded.skip_filtered = true;  // the search decodes UTF-16 when it skips binary files
    ASSERT_TRUE(harness_.Run("needle", tree_.path("wide"), decoded));
    const int hit = RowOf("needle");
    ASSERT_GE(hit, 0);
    ASSERT_TRUE(kit_testing::ClickRow(listwindow, kResultListName, hit));
    ExpectPreview({"   1   x", "   2   \tneedle"});
    EXPECT_EQ(MarkOf(1), "needle");

    const std::string long_line = std::string(20000, 'a') + "needle" + std::string(20000, 'b');
    tree_.file("long/long.c", "before\n" + long_line + "\nafter\n");
    ASSERT_TRUE(harness_.Run("needle", tree_.path("long")));
    ASSERT_TRUE(kit_testing::ClickRow(listwindow, kResultListName, 1));
    ExpectPreview({"   1   before",
                   "   2   ..." + std::string(256, 'a') + "needle" + std::string(256, 'b') + "...",
                   "   3   after"});
    EXPECT_EQ(MarkOf(1), "needle");
}

TEST_F(PreviewWindowTest, AFileChangedOrRemovedSinceTheSearchShowsWhatIsThereNow)
{
    const std::string path = tree_.file("a.c", numbered_lines(1, 6));
    ASSERT_TRUE(harness_.Run("needle", tree_.root()));
    tree_.file("a.c", "changed 1\nchanged 2\n");
    ASSERT_TRUE(kit_testing::ClickRow(listwindow, kResultListName, RowOf("needle here")));
    // Lines 2 to 8 around the hit's line 5: only line 2 is there now.
    ExpectPreview({"   2   changed 2"});
    std::filesystem::remove(path);
    ASSERT_TRUE(kit_testing::ClickRow(listwindow, kResultListName, 0));
    ExpectPreview({"Cannot show " + path + ": it is no longer there"});
}

TEST_F(PreviewWindowTest, CtrlPAndTheRowMenuCloseAndOpenThePane)
{
    tree_.file("a.c", numbered_lines(1, 10));
    ASSERT_TRUE(harness_.Run("needle", tree_.root()));
    EXPECT_TRUE(kit_testing::Inspect(listwindow, kPreviewPaneName).visible);
    const int list_height = kit_testing::Inspect(listwindow, kResultScrollViewName).height;
    ASSERT_TRUE(kit_testing::PressShortcut(listwindow, kResultListName, 'P', B_COMMAND_KEY));
    kit_testing::WaitForLooper(listwindow);
    kit_testing::FlushGui();
    EXPECT_FALSE(kit_testing::Inspect(listwindow, kPreviewPaneName).visible);
    EXPECT_GT(kit_testing::Inspect(listwindow, kResultScrollViewName).height, list_height);

    ASSERT_TRUE(kit_testing::OpenRowContextMenu(listwindow, kResultListName, 1));
    const std::vector<std::string> labels = kit_testing::OpenContextMenuLabels();
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back().rfind("Show Preview\tCtrl+P", 0), 0u) << labels.back();
    ASSERT_TRUE(kit_testing::PickContextMenuItem(listwindow, static_cast<int>(labels.size()) - 1));
    kit_testing::WaitForLooper(listwindow);
    kit_testing::FlushGui();
    EXPECT_TRUE(kit_testing::Inspect(listwindow, kPreviewPaneName).visible);
    EXPECT_EQ(kit_testing::Inspect(listwindow, kResultScrollViewName).height, list_height);
    ExpectPreview(kAroundLine5);  // the row the menu was opened on
}

TEST_F(PreviewWindowTest, ARowPickedWhileTheReaderStallsNeverHoldsTheWindow)
{
    for (const char* name : {"a.c", "b.c", "c.c"})
        tree_.file(name, std::string("needle in ") + name + "\n");
    ASSERT_TRUE(harness_.Run("needle", tree_.root()));
    ASSERT_TRUE(listwindow->Lock());
    listwindow->SetPreviewOpener([this](const std::string& path, std::string*) {
        ++gate_.opened;
        return std::make_unique<StallingSource>(
            &gate_, "needle in " + std::filesystem::path(path).filename().string() + "\n");
    });
    listwindow->Unlock();

    const int rows = static_cast<int>(harness_.KitRows().size());
    for (int round = 0; round < 3; ++round)
        for (int row = 0; row < rows; ++row) {
            ASSERT_TRUE(kit_testing::ClickRow(listwindow, kResultListName, row));
            // The window goes on handling what comes, the reader stalled all the while.
            ASSERT_TRUE(kit_testing::WaitForLooper(listwindow, 5000)) << row;
        }
    EXPECT_TRUE(kit_testing::GuiRows(listwindow, kPreviewListName).empty());
    OpenGate();
    // The row picked last is the one shown; the rows passed over were not read to their end.
    const std::string last = harness_.KitRows().back();
    ExpectPreview({"   1   " + last.substr(last.find("needle"))});
    EXPECT_LT(gate_.opened.load(), 3 * rows);
}

}  // namespace
