// The file scanner as the walk uses it: hits of one file become rows under its row.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "search/match/AsciiCase.h"
#include "search/match/LiteralMatcher.h"
#include "search/run/SearchReport.h"
#include "search/walk/Scanner.h"
#include "tests/search/SearchRunner.h"
#include "tests/support/TempTree.h"

using namespace trovex::match;
using namespace trovex::walk;
using namespace trovex::run;

namespace {

// Records each hit as a hit row of the file the report has begun, as the walk does.
class ReportHits : public HitSink {
  public:
    // The report must outlive this sink, which holds only a reference, and a file must have been
    // begun in it before the first hit arrives.
    explicit ReportHits(SearchReport& report) : report_(report) {}
    void OnHit(const TextHit& hit) override
    {
        report_.AddHit(hit.line_number, hit.text, hit.text_column, hit.length);
    }

  private:
    SearchReport& report_;
};

// Googletest builds a new fixture for each test, so a test starts with its own report and tree.
// Within one test the rows of successive scans add up in report_ until Clear.
class ScannerTest : public testing::Test {
  protected:
    // Scans one file the way the walk does and returns Sleuthex's answer.
    bool Scan(const std::string& path, const char* needle, bool ignore_case)
    {
        // A copy, because the needle is folded in place: with ignore_case "Foo" reaches the
        // matcher as "foo", otherwise it goes in unchanged.
        std::string lowered = needle;
        if (ignore_case)
            ascii_case::LowerInPlace(lowered.data());
        LiteralMatcher search(lowered, ignore_case);
        std::unique_ptr<FileSearcher> searcher = search.NewSearcher();
        // The file row is begun before the scan, so it is there even when the file can't be read
        // or has no hit.
        EXPECT_TRUE(report_.BeginFile(path.c_str(), true));
        ReportHits hits(report_);
        FileToScan file;
        file.name = path.c_str();
        const FileScan scan = Sleuthex(file, *searcher, hits);
        report_.Flush();
        return scan.found;
    }

    ListRowsReport report_;
    TempTree tree_;
};

TEST_F(ScannerTest, RecordsEachHitUnderTheFileRowWithTheLineAsInTheFile)
{
    std::string file = tree_.file("a.txt", "\n\nFOO Foo xffoo\r\nnothing\nlast foo");
    ASSERT_TRUE(Scan(file, "Foo", true));
    const std::vector<std::string> expected = {
        file,
        "\t   3   FOO Foo xffoo\r",
        "\t   3   FOO Foo xffoo\r",
        "\t   3   FOO Foo xffoo\r",
        "\t   5   last foo",
    };
    EXPECT_EQ(report_.Rows(), expected);
}

TEST_F(ScannerTest, CaseCountsWithoutIgnoreCase)
{
    std::string file = tree_.file("a.txt", "FOO Foo xffoo\n");
    ASSERT_TRUE(Scan(file, "Foo", false));
    EXPECT_EQ(report_.Rows(), (std::vector<std::string>{file, "\t   1   FOO Foo xffoo"}));
}

TEST_F(ScannerTest, ReadsOnlyRegularFiles)
{
    struct Case {
        const char* what;
        std::string path;
    };
    tree_.file("real.txt", "needle\n");
    const Case cases[] = {
        {"a FIFO, which must not block the search", tree_.fifo("pipe")},
        {"a directory", tree_.dir("folder")},
        {"a missing file", tree_.path("missing.txt")},
        {"a device", "/dev/zero"},
        {"a link to a directory", tree_.link("folder-link", tree_.path("folder"))},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Scan(c.path, "needle", false)) << c.what;
        // The one row is the file row that Scan itself began; a hit would make it two.
        EXPECT_EQ(report_.Rows().size(), 1u) << c.what;
        report_.Clear();
    }
    EXPECT_TRUE(Scan(tree_.link("file-link", tree_.path("real.txt")), "needle", false))
        << "a link to a regular file is read";
}

TEST_F(ScannerTest, OpensPathsLongerThanTheSystemTakesInOneCall)
{
    // Build a chain of folders whose full path is longer than PATH_MAX, a folder at a time.
    const std::string component(200, 'd');
    std::string path = tree_.root();
    int dir = open(path.c_str(), O_DIRECTORY);
    ASSERT_GE(dir, 0);
    // Each pass adds 201 characters, a slash and the 200 of the name. The calls take only that
    // name, relative to dir, so they work however long the whole path has become.
    while (path.size() < PATH_MAX + 100) {
        ASSERT_EQ(mkdirat(dir, component.c_str(), 0700), 0);
        int next = openat(dir, component.c_str(), O_DIRECTORY);
        // The parent is closed once the child is open, so the descriptors held don't grow with the
        // depth.
        close(dir);
        dir = next;
        ASSERT_GE(dir, 0);
        path += "/" + component;
    }
    int fd = openat(dir, "deep.c", O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(write(fd, "a needle\n", 9), 9);
    close(fd);
    close(dir);
    path += "/deep.c";

    ASSERT_TRUE(Scan(path, "needle", false));
    EXPECT_EQ(report_.Rows().size(), 2u);
    // TempTree cannot remove what is too deep for one call; take it down a level at a time.
    std::string cleanup = "rm -rf '" + tree_.root() + "/" + component + "'";
    EXPECT_EQ(system(cleanup.c_str()), 0);
}

TEST_F(ScannerTest, LongLinesAreSearchedAndTheLinesAfterThem)
{
    std::string long_line(200000, 'x');
    // Six characters replace six, so the line stays 200000 long with its hit in the middle.
    long_line.replace(100000, 6, "needle");
    std::string file = tree_.file("min.js", long_line + "\nneedle after\n");
    ASSERT_TRUE(Scan(file, "needle", false));
    const std::vector<std::string> rows = report_.Rows();
    ASSERT_EQ(rows.size(), 3u);
    // The row has to be cut to the limit yet still show the needle, so keeping just the start of
    // the line would not pass.
    EXPECT_LE(report_.LongestText(), kMaxHitText);
    EXPECT_NE(rows[1].find("needle"), std::string::npos);
    EXPECT_EQ(rows[2], "\t   2   needle after");
}

}  // namespace
