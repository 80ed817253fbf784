// "Copy All" and "Save Results…" through the real result window: every hit as grep prints it,
// compared with grep's own output on the same tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/appkit/BMessage.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/storage/BEntry.h"
#include "platform/testing/KitTesting.h"
#include "tests/support/SearchHarness.h"
#include "tests/support/TempTree.h"

namespace {

std::vector<std::string> sorted_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// What `grep -rn` prints for `word` under `root`.
std::string grep_lines(const std::string& word, const std::string& root)
{
    std::string out;
    FILE* pipe = popen(("grep -rn -- '" + word + "' '" + root + "'").c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    pclose(pipe);
    return out;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ResultsExportTest : public testing::Test {
  protected:
    void SetUp() override
    {
        // Tabs, a line with two hits, a Windows line end, a name with a colon and spaces.
        tree_.file("a.c", "\tneedle one;\nnone\nneedle needle\r\n");
        tree_.file("sub/b c:d.h", "x needle\n");
        tree_.file("empty.c", "nothing\n");
        ASSERT_TRUE(harness_.Run("needle", tree_.root()));
        kit_testing::FlushGui();
    }

    // Saves into `folder` as if the chooser had picked it; returns the status line then.
    std::string SaveInto(const std::string& folder)
    {
        BEntry entry(folder.c_str(), false);
        entry_ref ref;
        EXPECT_EQ(entry.GetRef(&ref), B_OK);
        BMessage chosen(kMsgSaveResultsTo);
        chosen.AddRef("refs", &ref);
        listwindow->PostMessage(&chosen);
        EXPECT_TRUE(kit_testing::WaitForLooper(listwindow));
        kit_testing::FlushGui();
        return kit_testing::Inspect(listwindow, kStatusViewName).text;
    }

    SearchHarness harness_;
    TempTree tree_;
    TempTree out_;
};

TEST_F(ResultsExportTest, CopyAllPutsEveryHitOnTheClipboardAsGrepPrintsIt)
{
    ASSERT_TRUE(kit_testing::OpenRowContextMenu(listwindow, kResultListName, 0));
    ASSERT_TRUE(kit_testing::PickContextMenuItem(listwindow, 4));  // "Copy All"
    ASSERT_TRUE(kit_testing::WaitForLooper(listwindow));
    const std::string copied = kit_testing::ClipboardText();
    std::string expected = grep_lines("needle", tree_.root());
    // The row keeps no Windows line end; nor does what is copied.
    expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
    EXPECT_EQ(sorted_lines(copied), sorted_lines(expected));
    EXPECT_EQ(sorted_lines(copied).size(), 3u);
}

TEST_F(ResultsExportTest, SaveResultsWritesANewFileInTheFolderChosenAndNeverReplacesOne)
{
    const std::string first = out_.path("search-results.txt");
    const std::string second = out_.path("search-results-2.txt");
    EXPECT_EQ(SaveInto(out_.root()), "Results saved in " + first);
    EXPECT_EQ(SaveInto(out_.root()), "Results saved in " + second);
    EXPECT_EQ(read_file(first), read_file(second));
    EXPECT_EQ(sorted_lines(read_file(first)).size(), 3u);
    std::string expected = grep_lines("needle", tree_.root());
    expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
    EXPECT_EQ(sorted_lines(read_file(first)), sorted_lines(expected));
    // No temporary file is left behind.
    const auto files = std::distance(std::filesystem::directory_iterator(out_.root()),
                                     std::filesystem::directory_iterator());
    EXPECT_EQ(files, 2);

    EXPECT_EQ(SaveInto(tree_.path("a.c")).rfind("Cannot save the results: ", 0), 0u);
}

}  // namespace
