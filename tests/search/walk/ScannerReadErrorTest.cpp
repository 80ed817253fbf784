// A file whose reading fails: the scanner keeps the hits before the failure and calls the file
// unreadable, not read.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

#include "search/match/LiteralMatcher.h"
#include "search/walk/Scanner.h"
#include "tests/search/match/HitCollector.h"
#include "tests/search/source/SourceTesting.h"
#include "tests/support/TempTree.h"

using namespace trovex::match;
using namespace trovex::walk;

namespace {

// Where a file's reading breaks, as a disk that gives up part way would.
struct BreakAt {
    uint64_t offset;
    int error;
};

// Searches as `inner` does, the scanned file's bytes broken at `at` (when not null).
class BreakingSearcher : public FileSearcher {
  public:
    BreakingSearcher(FileSearcher& inner, const BreakAt* at) : inner_(inner), at_(at) {}
    SearchResult Search(trovex::source::ByteSource& src, HitSink& sink,
                        const StopToken* stop) override
    {
        if (at_ == nullptr)
            return inner_.Search(src, sink, stop);
        FailsAtOffset broken(src, at_->offset, at_->error);
        return inner_.Search(broken, sink, stop);
    }

  private:
    FileSearcher& inner_;
    const BreakAt* at_;
};

struct Scanned {
    FileScan scan;
    std::vector<CollectedHit> hits;
};

Scanned Scan(const std::string& path, const BreakAt* at)
{
    LiteralMatcher matcher("needle", false);
    std::unique_ptr<FileSearcher> searcher = matcher.NewSearcher();
    BreakingSearcher breaking(*searcher, at);
    HitCollector hits;
    FileToScan file;
    file.name = path.c_str();
    const FileScan scan = Sleuthex(file, breaking, hits);
    return {scan, hits.hits};
}

TEST(ScannerReadErrorTest, AFileThatFailsPartWayKeepsItsHitsAndIsUnreadable)
{
    TempTree tree;
    // Hits on both sides of the break, which falls inside a line far past the first read.
    const std::string text = "needle 1\n" + std::string(300000, '-') + "\nneedle 2\nneedle 3\n";
    const std::string path = tree.file("a.c", text);
    const uint64_t break_at = text.find("needle 2") + 3;

    BreakAt broken{break_at, ENXIO};
    const Scanned failed = Scan(path, &broken);
    EXPECT_TRUE(failed.scan.found);
    EXPECT_FALSE(failed.scan.read) << "not counted as searched";
    EXPECT_TRUE(failed.scan.unreadable);
    EXPECT_EQ(failed.scan.read_error, ENXIO);
    ASSERT_EQ(failed.hits.size(), 1u) << "the hit before the break, none cut by it or after it";
    EXPECT_EQ(failed.hits[0].line, 1);

    BreakAt at_once{0, EIO};
    const Scanned nothing = Scan(path, &at_once);
    EXPECT_FALSE(nothing.scan.found);
    EXPECT_FALSE(nothing.scan.read);
    EXPECT_TRUE(nothing.scan.unreadable);
    EXPECT_EQ(nothing.scan.read_error, EIO);

    BreakAt past_the_end{text.size() + 1, EIO};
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
