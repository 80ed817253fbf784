// A file whose reading fails: the scanner keeps the hits before the failure and calls the file
// unreadable, not read.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "search/match/LiteralMatcher.h"
#include "search/walk/Scanner.h"
#include "tests/search/match/HitCollector.h"
#include "tests/search/source/SourceTesting.h"
#include "tests/support/TempTree.h"

using namespace trovex::match;
using namespace trovex::walk;

namespace {

// Breaks the file it wraps at a chosen offset, as a disk that gives up part way would.
class BreakAt : public SourceStage {
  public:
    BreakAt(uint64_t offset, int error) : offset_(offset), error_(error) {}
    trovex::source::ByteSource& Wrap(trovex::source::ByteSource& file) override
    {
        return failing_.emplace(file, offset_, error_);
    }

  private:
    uint64_t offset_;
    int error_;
    std::optional<FailsAtOffset> failing_;
};

struct Scanned {
    FileScan scan;
    std::vector<CollectedHit> hits;
};

Scanned Scan(const std::string& path, SourceStage* stage)
{
    LiteralMatcher matcher("needle", false);
    std::unique_ptr<FileSearcher> searcher = matcher.NewSearcher();
    HitCollector hits;
    FileToScan file;
    file.name = path.c_str();
    const FileScan scan = Sleuthex(file, *searcher, hits, stage);
    return {scan, hits.hits};
}

TEST(ScannerReadErrorTest, AFileThatFailsPartWayKeepsItsHitsAndIsUnreadable)
{
    TempTree tree;
    // Hits on both sides of the break, which falls inside a line far past the first read.
    const std::string text = "needle 1\n" + std::string(300000, '-') + "\nneedle 2\nneedle 3\n";
    const std::string path = tree.file("a.c", text);
    const uint64_t break_at = text.find("needle 2") + 3;

    BreakAt broken(break_at, ENXIO);
    const Scanned failed = Scan(path, &broken);
    EXPECT_TRUE(failed.scan.found);
    EXPECT_FALSE(failed.scan.read) << "not counted as searched";
    EXPECT_TRUE(failed.scan.unreadable);
    EXPECT_EQ(failed.scan.read_error, ENXIO);
    ASSERT_EQ(failed.hits.size(), 1u) << "the hit before the break, none cut by it or after it";
    EXPECT_EQ(failed.hits[0].line, 1);

    BreakAt at_once(0, EIO);
    const Scanned nothing = Scan(path, &at_once);
    EXPECT_FALSE(nothing.scan.found);
    EXPECT_FALSE(nothing.scan.read);
    EXPECT_TRUE(nothing.scan.unreadable);
    EXPECT_EQ(nothing.scan.read_error, EIO);

    BreakAt past_the_end(text.size() + 1, EIO);
    const Scanned whole = Scan(path, &past_the_end);
    EXPECT_TRUE(whole.scan.read);
    EXPECT_FALSE(whole.scan.unreadable);
    EXPECT_EQ(whole.scan.read_error, 0);
    EXPECT_EQ(whole.hits.size(), 3u);
}

TEST(ScannerReadErrorTest, ARealFileThatOpensButCannotBeReadIsUnreadable)
{
    // This process's memory at offset 0, which is never mapped: the open succeeds (a regular
    // file, as the kernel shows it) and the first read fails.
    TempTree tree;
    const Scanned mem = Scan(tree.link("mem.c", "/proc/self/mem"), nullptr);
    EXPECT_FALSE(mem.scan.read);
    EXPECT_TRUE(mem.scan.unreadable);
    EXPECT_EQ(mem.scan.read_error, EIO);
}

}  // namespace
