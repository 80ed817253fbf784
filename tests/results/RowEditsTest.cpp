// What a replace takes from the rows a real search left: every file row the stamp of the version
// the search read, and every hit its line, column, length and text, read again from the file
// where the row shows an excerpt or a shortened text.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "results/RowEdits.h"
#include "search/edit/FileRescan.h"
#include "search/edit/Replacement.h"
#include "search/match/LiteralMatcher.h"
#include "tests/support/SearchHarness.h"
#include "tests/support/TempTree.h"

namespace {

using trovex::edit::ChosenHit;
using trovex::edit::FileEdit;

trovex::source::FileStamp stamp_of(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return trovex::source::FileStamp::Of(st);
}

// Each file row of the list and its hit rows, as edit_from_rows makes them.
std::vector<FileEdit> edits_of_rows(trovex::match::FileSearcher& searcher)
{
    std::vector<FileEdit> edits;
    for (int32_t row = 0; row < num_items_in_list;) {
        const int32_t file_row = row++;
        std::vector<int32_t> hit_rows;
        while (row < num_items_in_list && !match_list[row]->is_file())
            hit_rows.push_back(row++);
        edits.push_back(edit_from_rows(file_row, hit_rows, searcher));
    }
    return edits;
}

void expect_same_hits(const std::vector<ChosenHit>& got, const std::vector<ChosenHit>& want,
                      const std::string& path)
{
    ASSERT_EQ(got.size(), want.size()) << path;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].line_number, want[i].line_number) << path << " hit " << i;
        EXPECT_EQ(got[i].column, want[i].column) << path << " hit " << i;
        EXPECT_EQ(got[i].length, want[i].length) << path << " hit " << i;
        EXPECT_EQ(got[i].text, want[i].text) << path << " hit " << i;
    }
}

class RowEditsTest : public testing::Test {
  protected:
    void SetUp() override
    {
        tree_.file("plain.c", "int needle;\r\n\tneedle needle\n");
        tree_.file("dots.txt", "...needle at a line that starts with the cut mark\n");
        std::string long_line(200000, 'x');
        long_line.replace(100000, 6, "needle");
        long_line.replace(150000, 6, "needle");
        tree_.file("long/min.js", "needle\n" + long_line + "\nneedle after");
        for (int i = 0; i < 30; ++i)
            tree_.file("many/f" + std::to_string(i) + ".c",
                       std::string(static_cast<size_t>(i) * 7, ' ') + "needle\nand needle\n");
    }

    // Every file row's edit against the file read again whole: the stamp and every hit.
    void ExpectEditsOfTheFiles()
    {
        trovex::match::LiteralMatcher matcher("needle", false);
        const auto searcher = matcher.NewSearcher();
        const std::vector<FileEdit> edits = edits_of_rows(*searcher);
        EXPECT_EQ(edits.size(), 33u);
        for (const FileEdit& edit : edits) {
            FileEdit whole;
            ASSERT_TRUE(trovex::edit::RescanFile(*searcher, edit.path, &whole)) << edit.path;
            EXPECT_TRUE(edit.stamp.taken()) << edit.path;
            EXPECT_EQ(edit.stamp, stamp_of(edit.path)) << edit.path;
            expect_same_hits(edit.hits, whole.hits, edit.path);
        }
    }

    SearchHarness harness_;
    TempTree tree_;
};

TEST_F(RowEditsTest, EveryFileRowHasItsStampAndEveryHitItsColumnWhateverTheRowShows)
{
    for (int workers : {0, 1, 4}) {
        set_search_workers(workers);
        ASSERT_TRUE(harness_.Run("needle", tree_.root()));
        SCOPED_TRACE(std::to_string(workers) + " workers");
        ExpectEditsOfTheFiles();
    }
    // A budget that shortens the texts (a hit's text cut in front), and one row a file.
    set_match_list_text_budget(4096);
    ASSERT_TRUE(harness_.Run("needle", tree_.root()));
    ExpectEditsOfTheFiles();
    set_match_list_text_budget(0);
}

TEST_F(RowEditsTest, AShortLineGivesItsHitFromTheRowAndAnExcerptDoesNot)
{
    ASSERT_TRUE(harness_.Run("needle", tree_.path("long")));
    ASSERT_EQ(num_items_in_list, 5);
    ChosenHit hit;
    ASSERT_TRUE(chosen_hit_from_row(*match_list[1], &hit));
    EXPECT_EQ(hit.line_number, 1);
    EXPECT_EQ(hit.column, 0u);
    EXPECT_EQ(hit.text, "needle");
    EXPECT_FALSE(chosen_hit_from_row(*match_list[2], &hit)) << "an excerpt with its front cut";
    EXPECT_FALSE(chosen_hit_from_row(*match_list[0], &hit)) << "a file row";
}

TEST_F(RowEditsTest, AFileChangedAfterTheSearchIsNotWritten)
{
    ASSERT_TRUE(harness_.Run("needle", tree_.path("long")));
    const std::string path = tree_.path("long/min.js");
    // Same size, same hits, only the bytes of the excerpted line differ: the stamp tells.
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(10);
        file.put('y');
    }
    trovex::match::LiteralMatcher matcher("needle", false);
    const auto searcher = matcher.NewSearcher();
    const std::vector<FileEdit> edits = edits_of_rows(*searcher);
    ASSERT_EQ(edits.size(), 1u);
    const auto replacement = trovex::edit::Replacement::Literal("pin");
    const trovex::edit::ReplaceOutcome outcome =
        trovex::edit::ReplaceBatch(*replacement, nullptr).Run(edits, {});
    EXPECT_EQ(outcome.changed_since, 1u);
    EXPECT_EQ(outcome.files_written, 0u);
}

}  // namespace
