/*
 * Searches whole files through a TextFileSource and checks the hits together with what the source
 * says about the file. Bytes go from a MemorySource, in one test through a source that fails part
 * way, into the TextFileSource, which decodes UTF-16 and can stop at a NUL, and from there to a
 * LiteralSearcher that hands its hits to a collector. Several tests repeat a search with different
 * read sizes, since block and chunk borders must not change the result. The flags binary,
 * skipped_whole and utf16 are read after the search, because they depend on what was read.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "search/match/LiteralSearcher.h"
#include "search/source/BinaryCheckSource.h"
#include "search/source/MemorySource.h"
#include "search/source/TextFileSource.h"
#include "tests/search/match/HitCollector.h"
#include "tests/search/source/SourceTesting.h"

using namespace trovex::source;
using namespace trovex::match;

namespace {

constexpr size_t kBlock = BinaryCheckSource::kBlockSize;

// Writes the byte-order mark FF FE, then each unit with its low byte first, so the letter n
// becomes 6E 00. Units are copied as they are: a surrogate pair stays two units, and U+0000
// becomes two zero bytes.
std::string Utf16Le(const std::u16string& units)
{
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

struct FileResult {
    std::vector<CollectedHit> hits;
    bool binary;
    bool skipped_whole;
    bool utf16;
};

// The sources live only as long as this call, so the hits and flags are copied into the result. An
// inner_chunk of 0 sets no limit on what one read serves.
FileResult SearchFile(const std::string& raw, std::string_view needle, size_t block_size,
                      size_t inner_chunk, bool skip_binary = true)
{
    LiteralSearcher searcher(needle, false, block_size);
    MemorySource inner(raw, inner_chunk);
    TextFileSource source(inner, skip_binary);
    HitCollector collector;
    searcher.Search(source, collector);
    return {collector.hits, source.binary(), source.skipped_whole(), source.utf16()};
}

// The reads the searcher may meet: its own blocks, tiny ones, and a file served in pieces.
const struct {
    // A block of 5 bytes is shorter than most lines searched here. A chunk of 3 splits UTF-16
    // units: the first read brings the byte-order mark and half of the first letter.
    size_t block_size;
    size_t inner_chunk;
} kReads[] = {
    {LiteralSearcher::kDefaultBlockSize, 0}, {5, 0}, {LiteralSearcher::kDefaultBlockSize, 3}};

TEST(TextFileSourceTest, AReadErrorReachesTheSearcherWithItsErrnoAfterTheHitsBeforeIt)
{
    // The error comes mid-line, after a hit, in a plain and in a decoded file: each wrapping that
    // holds an error back until its bytes are passed on must keep its errno for then.
    const std::string plain = "a find\nno\nfind " + std::string(3000, 'x') + "\nfind later\n";
    const std::u16string wide_text = u"a find\nno\nfind xxxx\nfind later\n";
    const std::string wide = Utf16Le(wide_text);
    const struct {
        const char* what;
        std::string raw;
        size_t fail_at;
    } cases[] = {
        {"plain", plain, plain.find("xxx") + 10},
        {"UTF-16", wide, 2 + 2 * (wide_text.find(u"xxxx") + 2)},  // past the byte-order mark
    };
    for (const auto& c : cases) {
        for (const auto& r : kReads) {
            LiteralSearcher searcher("find", false, r.block_size);
            MemorySource file(c.raw, r.inner_chunk);
            // ENXIO differs from the helper's default EIO, so the check on read_error shows that
            // this very value came through.
            FailsAtOffset failing(file, c.fail_at, ENXIO);
            TextFileSource source(failing, true);
            HitCollector collector;
            const SearchResult result = searcher.Search(source, collector);
            const std::string at = std::string(c.what) + ", blocks of " +
                                   std::to_string(r.block_size) + ", chunks of " +
                                   std::to_string(r.inner_chunk);
            EXPECT_TRUE(result.found) << at;
            EXPECT_EQ(result.read_error, ENXIO) << at;
            ASSERT_EQ(collector.hits.size(), 2u) << at << ": the hits before the error, no more";
            EXPECT_EQ(collector.hits[0].line, 1) << at;
            EXPECT_EQ(collector.hits[1].line, 3) << at;
        }
    }
}

TEST(TextFileSourceTest, SearchesAUtf16FileAsTextWithTheFilesLineNumbers)
{
    const std::string raw =
        Utf16Le(u"alpha\r\nfind me\n\n\U0001F600 find\u00E9 it\nfin\nd\nlast find");
    // Hit positions count bytes of the decoded UTF-8 text: the emoji takes 4 and the space 1, so
    // the needle starts at 5. In UTF-16 units it would be 3.
    const std::vector<CollectedHit> expected = {
        {2, "find me", 0, 0},
        {4, "\xF0\x9F\x98\x80 find\xC3\xA9 it", 5, 5},
        {7, "last find", 5, 5},
    };
    for (const auto& r : kReads) {
        SCOPED_TRACE(::testing::Message()
                     << "block " << r.block_size << ", inner " << r.inner_chunk);
        // Plain letters in UTF-16 have a zero high byte, so a check on the raw bytes would take
        // this file for binary. The result has to be the same with the check on.
        for (bool skip_binary : {true, false}) {
            const FileResult result =
                SearchFile(raw, "find", r.block_size, r.inner_chunk, skip_binary);
            EXPECT_EQ(result.hits, expected) << "skipping binary files: " << skip_binary;
            EXPECT_TRUE(result.utf16);
            EXPECT_FALSE(result.binary);
        }
    }
}

TEST(TextFileSourceTest, KeepsTheHitsOfTheBlocksBeforeTheFirstNul)
{
    std::string late(3 * kBlock, 'x');
    late.replace(0, 7, "needle\n");
    late.replace(kBlock - 7, 7, "\nneedle");     // line 3 runs on into the second block
    late.replace(kBlock + 10, 8, "\nneedle\n");  // line 4; line 5 runs on into the NUL's block
    late[2 * kBlock + 1] = '\0';
    // The length is given because a string built from the bare literal would end at the NUL: 6
    // letters, a newline and U+0000 make 8. All of it fits in the first block, so the needle
    // before the NUL is not reported either.
    const std::string utf16_nul = Utf16Le(std::u16string(u"needle\n\0", 8));
    const struct {
        const char* name;
        std::string raw;
        std::vector<int64_t> lines;
        bool binary;
        bool skipped_whole;
    } cases[] = {
        {"NUL in the third block", late, {1, 3, 4}, true, false},
        {"NUL in the first block", "needle\n" + std::string(1, '\0'), {}, true, true},
        {"no NUL", "needle\nneedle", {1, 2}, false, false},
        {"UTF-16 whose text holds U+0000", utf16_nul, {}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The searcher's own reads: blocks of the source's size.
        const FileResult result =
            SearchFile(c.raw, "needle", LiteralSearcher::kDefaultBlockSize, 0);
        std::vector<int64_t> lines;
        for (const CollectedHit& hit : result.hits) {
            lines.push_back(hit.line);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(result.binary, c.binary);
        EXPECT_EQ(result.skipped_whole, c.skipped_whole);
    }
}

// Not skipping binary files, a NUL ends nothing: every line is searched, a UTF-16 file's too.
TEST(TextFileSourceTest, EndsNothingAtANulWhenNotSkippingBinaryFiles)
{
    const struct {
        const char* name;
        std::string raw;
        std::vector<int64_t> lines;
        bool utf16;
    } cases[] = {
        {"NUL in the first block", "needle\n" + std::string(1, '\0') + "needle", {1, 2}, false},
        {"UTF-16 whose text holds U+0000",
         Utf16Le(std::u16string(u"needle\n\0needle", 14)),
         {1, 2},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileResult result =
            SearchFile(c.raw, "needle", LiteralSearcher::kDefaultBlockSize, 0, false);
        std::vector<int64_t> lines;
        for (const CollectedHit& hit : result.hits) {
            lines.push_back(hit.line);
        }
        EXPECT_EQ(lines, c.lines);
        // With the check off, binary stays false although the data does hold a NUL.
        EXPECT_FALSE(result.binary);
        EXPECT_FALSE(result.skipped_whole);
        EXPECT_EQ(result.utf16, c.utf16);
    }
}

}  // namespace
