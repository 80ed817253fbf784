/*
 * Checks the two basic byte sources, one over memory and one over a file descriptor. Both follow
 * the contract of read: a positive count may be less than was asked, 0 is the end and -1 an error.
 * The pipe test runs a whole search over such short reads.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>

#include "search/match/LiteralSearcher.h"
#include "search/source/FdSource.h"
#include "search/source/MemorySource.h"
#include "tests/search/match/HitCollector.h"

using namespace trovex::source;
using namespace trovex::match;

namespace {

TEST(MemorySourceTest, ServesItsBytesInChunksOfAtMostTheLimit)
{
    MemorySource source("abcdefg", 3);
    char buf[8] = {};
    EXPECT_EQ(source.Read(buf, sizeof buf), 3);
    EXPECT_EQ(std::string(buf, 3), "abc");
    EXPECT_EQ(source.Read(buf, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "de");
    // Of the 7 bytes, 3 and 2 are gone, so 2 are left although the buffer and the chunk limit
    // would take more.
    EXPECT_EQ(source.Read(buf, sizeof buf), 2);
    EXPECT_EQ(source.Read(buf, sizeof buf), 0);
}

// A pipe delivers the stream in whatever pieces the writer produced.
TEST(FdSourceTest, FeedsTheSearcherFromAPipe)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        text += i % 1000 == 999 ? "a needle here\n" : "plain hay\n";
    }
    // The text is about 200 kB, more than a pipe holds by default, so writing it all before
    // reading would block for good. Pieces of 4093 bytes don't line up with the 10-byte lines and
    // so break them at changing places.
    std::thread writer([&] {
        size_t done = 0;
        while (done < text.size()) {
            ssize_t n =
                write(fds[1], text.data() + done, std::min<size_t>(4093, text.size() - done));
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        // The reader sees the end of the stream once the write end is closed; without this the
        // search would wait forever.
        close(fds[1]);
    });
    FdSource source(fds[0]);
    LiteralSearcher searcher("needle", false);
    HitCollector collector;
    EXPECT_TRUE(searcher.Search(source, collector).found);
    writer.join();
    close(fds[0]);
    ASSERT_EQ(collector.hits.size(), 20u);
    EXPECT_EQ(collector.hits[0].line, 1000);
    EXPECT_EQ(collector.hits[19].line, 20000);
    EXPECT_EQ(collector.hits[0].text, "a needle here");
}

TEST(FdSourceTest, ReportsAReadErrorAsMinusOne)
{
    FdSource source(-1);
    char byte;
    EXPECT_EQ(source.Read(&byte, 1), -1);
}

}  // namespace
