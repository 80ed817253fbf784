#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "search/source/BinaryCheckSource.h"
#include "search/source/MemorySource.h"
#include "tests/search/source/SourceTesting.h"

using namespace trovex::source;

namespace {

constexpr size_t kBlock = BinaryCheckSource::kBlockSize;

// Text of `size` bytes in lines, with a NUL at `nul` unless it is npos.
std::string TextWithNul(size_t size, size_t nul = std::string::npos)
{
    std::string text;
    while (text.size() < size) {
        text += "line of text\n";
    }
    text.resize(size);
    if (nul != std::string::npos) {
        text[nul] = '\0';
    }
    return text;
}

struct BinaryCase {
    const char* name;
    std::string data;
    size_t cap;          // what the reader asks for each time
    size_t inner_chunk;  // most the inner source serves at once, 0 = all asked
    size_t passed;       // bytes passed on before the stream ends
    bool binary;
    bool skipped_whole;
};

TEST(BinaryCheckSourceTest, EndsTheStreamAtTheFirstBlockWithANul)
{
    const size_t big = 4 * kBlock;
    const BinaryCase cases[] = {
        {"no NUL", TextWithNul(big + 5), big, 0, big + 5, false, false},
        {"empty file", "", big, 0, 0, false, false},
        {"NUL first", TextWithNul(100, 0), big, 0, 0, true, true},
        {"NUL at the first block's last byte", TextWithNul(big, kBlock - 1), big, 0, 0, true, true},
        {"NUL at the second block's first byte", TextWithNul(big, kBlock), big, 0, kBlock, true,
         false},
        {"NUL in the third block", TextWithNul(big, 2 * kBlock + 9), big, 0, 2 * kBlock, true,
         false},
        {"NUL in a short last block", TextWithNul(kBlock + 10, kBlock + 9), big, 0, kBlock, true,
         false},
        {"NUL as the last byte of a one-block file", TextWithNul(kBlock, kBlock - 1), big, 0, 0,
         true, true},
        // Blocks are gathered from short reads, so where they end does not depend on them.
        {"tiny inner reads, NUL at the second block", TextWithNul(big, kBlock), big, 7, kBlock,
         true, false},
        {"tiny inner reads, no NUL", TextWithNul(kBlock + 3), big, 1, kBlock + 3, false, false},
        // A reader that asks for less than a block makes the blocks that small.
        {"small reads, NUL in the third", TextWithNul(5000, 2500), 1000, 0, 2000, true, false},
        {"one-byte reads, NUL first", TextWithNul(10, 0), 1, 0, 0, true, true},
        {"one-byte reads, NUL later", TextWithNul(10, 4), 1, 0, 4, true, false},
    };
    for (const BinaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySource inner(c.data, c.inner_chunk);
        BinaryCheckSource source(inner);
        EXPECT_EQ(DrainSource(source, c.cap, kBlock), c.data.substr(0, c.passed));
        EXPECT_EQ(source.binary(), c.binary);
        EXPECT_EQ(source.skipped_whole(), c.skipped_whole);
    }
}

TEST(BinaryCheckSourceTest, PassesOnWhatWasReadBeforeAReadErrorThenReportsIt)
{
    FailingSource inner("abc");
    BinaryCheckSource source(inner);
    char buf[16];
    EXPECT_EQ(source.Read(buf, sizeof buf), 3);
    EXPECT_EQ(std::string(buf, 3), "abc");
    EXPECT_EQ(source.Read(buf, sizeof buf), -1);
    EXPECT_EQ(source.Read(buf, sizeof buf), 0);
    EXPECT_FALSE(source.binary());

    FailingSource binary(std::string_view("a\0c", 3));
    BinaryCheckSource checked(binary);
    EXPECT_EQ(checked.Read(buf, sizeof buf), 0);
    EXPECT_TRUE(checked.skipped_whole());
}

}  // namespace
