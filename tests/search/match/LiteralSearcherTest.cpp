/*
 * Checks which hits LiteralSearcher delivers, how it shows their lines, and when it stops reading.
 * Most tests feed a source to a searcher, gather the hits in a HitCollector and compare them with
 * hand-built CollectedHit values, repeating the same expectation under several block and read
 * sizes. The rest watch the source or the stop token instead: how much was read, where the bytes
 * were written, and what survives a stop or a read error.
 */
#include "search/match/LiteralSearcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/source/MemorySource.h"
#include "tests/search/match/EndlessLineSource.h"
#include "tests/search/match/HitCollector.h"
#include "tests/search/source/SourceTesting.h"

using namespace trovex::source;
using namespace trovex::match;

namespace {

using namespace std::string_view_literals;

constexpr size_t kMaxShown = LiteralSearcher::kMaxShownLine;
constexpr size_t kContext = LiteralSearcher::kExcerptContext;
// Held as a std::string so that it joins to other strings with + in the expected excerpts.
const std::string kMark(LiteralSearcher::kCutMark);

// One way to cut a stream: block_size goes to the searcher, while max_chunk makes the source
// return short reads however much room it is given.
struct ReadPlan {
    size_t block_size;
    size_t max_chunk;
};

// Every expectation must hold however the stream is cut into reads.
const ReadPlan kReadPlans[] = {
    {LiteralSearcher::kDefaultBlockSize, 0}, {1, 0}, {3, 0},
    {LiteralSearcher::kDefaultBlockSize, 2}, {5, 3},
};

// Builds the hit expected for a line shown uncut, where the offset in the shown text is the offset
// in the line. Excerpts need the two given separately.
CollectedHit Whole(int64_t line, std::string_view text, size_t column)
{
    return {line, std::string(text), column, column};
}

struct SemanticsCase {
    const char* what;
    // Inputs and needles with a NUL inside need the sv suffix in the tables; a plain literal would
    // convert only up to its first NUL.
    std::string_view input;
    std::string_view needle;
    bool ignore_case;
    std::vector<CollectedHit> expected;
};

TEST(LiteralSearcherTest, ReportsEveryOccurrenceWithItsLine)
{
    const SemanticsCase cases[] = {
        {"overlap start", "aab", "ab", false, {Whole(1, "aab", 1)}},
        {"longer overlap", "aaab", "aab", false, {Whole(1, "aaab", 1)}},
        {"two adjacent", "abab", "ab", false, {Whole(1, "abab", 0), Whole(1, "abab", 2)}},
        {"non-overlapping", "aaaa", "aa", false, {Whole(1, "aaaa", 0), Whole(1, "aaaa", 2)}},
        {"odd run", "aaa", "aa", false, {Whole(1, "aaa", 0)}},
        {"same line twice", "abxab", "ab", false, {Whole(1, "abxab", 0), Whole(1, "abxab", 3)}},
        {"lines",
         "foo\nbar foo\n\nfoo",
         "foo",
         false,
         {Whole(1, "foo", 0), Whole(2, "bar foo", 4), Whole(4, "foo", 0)}},
        {"needle across a newline", "ab\ncd", "b\nc", false, {}},
        {"needle with NUL", "xa\0b"sv, "a\0b"sv, false, {Whole(1, "xa\0b"sv, 1)}},
        {"a NUL is a byte of its line",
         "foo\0foo\nxfoo\0"sv,
         "foo",
         false,
         {Whole(1, "foo\0foo"sv, 0), Whole(1, "foo\0foo"sv, 4), Whole(2, "xfoo\0"sv, 1)}},
        {"a hit after a NUL",
         "\0foo\nfoo"sv,
         "foo",
         false,
         {Whole(1, "\0foo"sv, 1), Whole(2, "foo", 0)}},
        {"line ending in a NUL", "ab\0"sv, "ab", false, {Whole(1, "ab\0"sv, 0)}},
        {"carriage return stays",
         "foo\r\nfoo\r",
         "foo",
         false,
         {Whole(1, "foo\r", 0), Whole(2, "foo\r", 0)}},
        {"last line without newline", "x\nfoo", "foo", false, {Whole(2, "foo", 0)}},
        {"empty lines count", "\n\nfoo\n", "foo", false, {Whole(3, "foo", 0)}},
        {"empty stream", "", "foo", false, {}},
        {"only newlines", "\n\n\n", "a", false, {}},
        {"ignore case shows the line as it is",
         "FOO Foo xffoo",
         "foo",
         true,
         {Whole(1, "FOO Foo xffoo", 0), Whole(1, "FOO Foo xffoo", 4),
          Whole(1, "FOO Foo xffoo", 10)}},
        {"case sensitive", "FOO Foo xffoo", "Foo", false, {Whole(1, "FOO Foo xffoo", 4)}},
        {"ignore case leaves high bytes",
         "\xC3\x84 \xC3\xA4",
         "\xC3\xA4",
         true,
         {Whole(1, "\xC3\x84 \xC3\xA4", 3)}},
        {"empty needle", "abc", "", false, {}},
        {"single byte", "a\nba\n", "a", false, {Whole(1, "a", 0), Whole(2, "ba", 1)}},
    };
    for (const SemanticsCase& c : cases) {
        for (const ReadPlan& plan : kReadPlans) {
            bool found = false;
            std::vector<CollectedHit> hits = SearchText(c.input, c.needle, c.ignore_case,
                                                        plan.block_size, plan.max_chunk, &found);
            EXPECT_EQ(hits, c.expected)
                << c.what << " (block " << plan.block_size << ", chunk " << plan.max_chunk << ")";
            // The result's flag must agree with the hits delivered, also when there are none.
            EXPECT_EQ(found, !c.expected.empty()) << c.what;
        }
    }
}

// As grep -w -F: a failed candidate lets the next start, one byte on, be tried.
TEST(LiteralSearcherTest, WholeWordCountsOccurrencesBetweenNonWordBytes)
{
    // Both neighbours of an occurrence decide, whatever bytes the needle itself ends in: "f(" at 7
    // is rejected for the 'b' after it, and the one at 4 for the 'x' before it. In "aa aaa" the
    // starts 3 and 4 each touch another 'a', which leaves only the hit at 0.
    const SemanticsCase cases[] = {
        {"edges and punctuation",
         "list_add(x) list_add_tail hlist_add\tlist_add",
         "list_add",
         false,
         {Whole(1, "list_add(x) list_add_tail hlist_add\tlist_add", 0),
          Whole(1, "list_add(x) list_add_tail hlist_add\tlist_add", 36)}},
        {"a later start after a failed one", "aa aaa", "aa", false, {Whole(1, "aa aaa", 0)}},
        {"overlapping retry", "abab ab", "ab", false, {Whole(1, "abab ab", 5)}},
        {"needle ending in punctuation",
         "f( xf( f(b f(.",
         "f(",
         false,
         {Whole(1, "f( xf( f(b f(.", 0), Whole(1, "f( xf( f(b f(.", 11)}},
        {"UTF-8 bytes are not word bytes",
         "caf\xC3\xA9 caf",
         "caf",
         false,
         {Whole(1, "caf\xC3\xA9 caf", 0), Whole(1, "caf\xC3\xA9 caf", 6)}},
        {"NUL and carriage return end words",
         "foo\0x\nfoo\r\0foo"sv,
         "foo",
         true,
         {Whole(1, "foo\0x"sv, 0), Whole(2, "foo\r\0foo"sv, 0), Whole(2, "foo\r\0foo"sv, 5)}},
        {"ignore case", "Foo_ FOO", "foo", true, {Whole(1, "Foo_ FOO", 5)}},
    };
    for (const SemanticsCase& c : cases) {
        for (const ReadPlan& plan : kReadPlans) {
            EXPECT_EQ(SearchText(c.input, c.needle, c.ignore_case, plan.block_size, plan.max_chunk,
                                 nullptr, true),
                      c.expected)
                << c.what << " (block " << plan.block_size << ", chunk " << plan.max_chunk << ")";
        }
    }
}

TEST(LiteralSearcherTest, ShowsALineOfTheLongestShownLengthWhole)
{
    std::string line(kMaxShown, 'x');
    line.replace(0, 3, "foo");
    line.replace(kMaxShown - 3, 3, "foo");
    for (const ReadPlan& plan :
         {ReadPlan{LiteralSearcher::kDefaultBlockSize, 0}, ReadPlan{4096, 0}, ReadPlan{1000, 77}}) {
        std::vector<CollectedHit> hits =
            SearchText(line + "\nfoo", "foo", false, plan.block_size, plan.max_chunk);
        std::vector<CollectedHit> expected = {Whole(1, line, 0), Whole(1, line, kMaxShown - 3),
                                              Whole(2, "foo", 0)};
        EXPECT_EQ(hits, expected) << "block " << plan.block_size;
    }
}

// One byte longer than a shown line: hits near either end come as excerpts, cut on the
// far side only, and the lines after it are still found.
TEST(LiteralSearcherTest, ShowsALongerLineAsExcerptsAroundItsHits)
{
    const size_t size = kMaxShown + 1;
    std::string line(size, 'x');
    line.replace(10, 3, "foo");
    line.replace(size - 3, 3, "foo");
    const std::string input = "before\n" + line + "\r\nfoo";

    // The hit covers bytes 10 to 12, so the excerpt runs from the start of the line to kContext
    // bytes past 13. Nothing is cut in front, so both columns stay 10.
    const CollectedHit near_start{2, line.substr(0, 13 + kContext) + kMark, 10, 10};
    // Here the front is cut: the text starts with the mark, then kContext bytes of the line, which
    // places the hit at the sum of the two. The carriage return belongs to the line, so it ends
    // the excerpt, with no mark after it.
    const CollectedHit near_end{2, kMark + line.substr(size - 3 - kContext) + "\r", size - 3,
                                kMark.size() + kContext};
    const std::vector<CollectedHit> expected = {near_start, near_end, Whole(3, "foo", 0)};
    for (const ReadPlan& plan : {ReadPlan{LiteralSearcher::kDefaultBlockSize, 0}, ReadPlan{4096, 0},
                                 ReadPlan{700, 0}, ReadPlan{64, 5}}) {
        EXPECT_EQ(SearchText(input, "foo", false, plan.block_size, plan.max_chunk), expected)
            << "block " << plan.block_size << ", chunk " << plan.max_chunk;
    }
}

// A minified file: one line of several megabytes with thousands of hits. Every hit gets
// an excerpt of bounded size whose text around the occurrence is the line's.
TEST(LiteralSearcherTest, HandlesThousandsOfHitsOnOneHugeLine)
{
    const size_t size = 6u << 20;
    const size_t every = 1499;
    std::string line(size, 'y');
    size_t planted = 0;
    // Plants at 5, 1504, 3003 and so on, as long as four bytes still fit, which gives 4198
    // occurrences in the 6,291,456 bytes.
    for (size_t at = 5; at + 4 <= size; at += every, ++planted) {
        line.replace(at, 4, "Quux");
    }
    const std::string input = line + "\nquux";
    for (size_t block_size : {LiteralSearcher::kDefaultBlockSize, size_t{10000}}) {
        LiteralSearcher searcher("quux", true, block_size);
        MemorySource source(input);
        HitCollector collector;
        ASSERT_TRUE(searcher.Search(source, collector).found);
        // The extra hit is the "quux" on the second line; the loop leaves it out and it is checked
        // on its own below.
        ASSERT_EQ(collector.hits.size(), planted + 1);
        for (size_t i = 0; i + 1 < collector.hits.size(); ++i) {
            const CollectedHit& hit = collector.hits[i];
            ASSERT_EQ(hit.line, 1);
            ASSERT_EQ(hit.column, 5 + i * every);
            // At most the context on both sides, the four bytes of the needle and a mark at each
            // end, however long the line is.
            ASSERT_LE(hit.text.size(), 2 * kContext + 4 + 2 * kMark.size());
            ASSERT_EQ(hit.text.substr(hit.text_column, 4), "Quux");
            // Only five bytes precede the first hit, so its excerpt has less in front. The second
            // is already at 1504. Near the end of the line substr clips both sides of the
            // comparison alike.
            const size_t before = i == 0 ? 5 : kContext;
            ASSERT_EQ(hit.text.substr(hit.text_column - before, before + 4 + kContext),
                      line.substr(hit.column - before, before + 4 + kContext));
        }
        EXPECT_EQ(collector.hits.back(), Whole(2, "quux", 0));
    }
}

// Cuts move inward rather than split a UTF-8 sequence.
TEST(LiteralSearcherTest, CutsExcerptsBetweenUtf8Characters)
{
    std::string line;
    while (line.size() < kMaxShown + 1000) {
        line += "\xC3\xA9";  // two bytes
    }
    for (size_t shift : {0u, 1u}) {
        // Rounding the position down to an even number puts the insertion between two of the
        // two-byte characters rather than inside one. The text stays longer than a shown line, so
        // it comes back as an excerpt.
        std::string text = line;
        // "afoob" puts both excerpt ends inside a character, "foo" puts them between two.
        text.insert(kMaxShown / 2 * 2, shift ? "afoob" : "foo");
        std::vector<CollectedHit> hits = SearchText(text, "foo", false, 4096, 0);
        ASSERT_EQ(hits.size(), 1u);
        const std::string& shown = hits[0].text;
        ASSERT_EQ(shown.substr(0, kMark.size()), kMark);
        ASSERT_EQ(shown.substr(shown.size() - kMark.size()), kMark);
        const std::string body = shown.substr(kMark.size(), shown.size() - 2 * kMark.size());
        // A byte of the form 10xxxxxx continues a character, so the body must not start with one.
        // It must end with 0xA9, the second byte of a complete character.
        EXPECT_NE(static_cast<unsigned char>(body.front()) & 0xC0, 0x80u);
        EXPECT_EQ(static_cast<unsigned char>(body.back()), 0xA9u);
        EXPECT_EQ(shown.substr(hits[0].text_column, 3), "foo");
    }
}

TEST(LiteralSearcherTest, StopsWithinABlockEvenInsideOneLine)
{
    StopToken stop;
    // The source stops the token itself, inside the read that reaches 8 MiB. As no newline or end
    // of stream ever comes, a searcher that looked at the token only between lines would never
    // return.
    EndlessLineSource source(&stop, 8u << 20);
    LiteralSearcher searcher("Za", false);
    HitCollector collector;
    EXPECT_TRUE(searcher.Search(source, collector, &stop).found);
    // The read that crosses the mark fills its whole buffer before it stops the token, so some
    // bytes beyond the 8 MiB have to be allowed.
    EXPECT_LT(source.served(), (8u << 20) + 2 * LiteralSearcher::kDefaultBlockSize);
    // "Za" occurs every 100,000 bytes, and its hits must come out although their line never ends.
    EXPECT_FALSE(collector.hits.empty());
}

// Stops the search from within the callback. The hit is recorded first, so it counts as delivered
// before the stop.
class StopAfterFirstHit : public HitCollector {
  public:
    explicit StopAfterFirstHit(StopToken* stop) : stop_(stop) {}
    void OnHit(const TextHit& hit) override
    {
        HitCollector::OnHit(hit);
        stop_->Stop();
    }

  private:
    StopToken* stop_;
};

TEST(LiteralSearcherTest, DeliversNoHitAfterTheStop)
{
    StopToken stop;
    StopAfterFirstHit sink(&stop);
    LiteralSearcher searcher("x", false);
    // Three more occurrences follow the first, two of them on the same line, so the token has to
    // be honoured between the hits of a line and not just between reads.
    MemorySource source("x x x\nx\n");
    EXPECT_TRUE(searcher.Search(source, sink, &stop).found);
    EXPECT_EQ(sink.hits.size(), 1u);

    // Stopped before it starts: nothing is read.
    MemorySource untouched("x");
    // The token is still stopped from the search above, so this search must return before its
    // first read. That the source still yields its one byte afterwards proves it was not touched.
    HitCollector none;
    EXPECT_FALSE(searcher.Search(untouched, none, &stop).found);
    EXPECT_TRUE(none.hits.empty());
    char byte;
    EXPECT_EQ(untouched.Read(&byte, 1), 1);
}

TEST(LiteralSearcherTest, KeepsTheHitsBeforeAReadError)
{
    LiteralSearcher searcher("foo", false);
    // The second line has no newline when the read fails, yet its hit must be delivered just as at
    // an ordinary end of stream.
    FailingSource source("foo\nbar foo", ENXIO);
    HitCollector collector;
    const SearchResult result = searcher.Search(source, collector);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.read_error, ENXIO) << "the read error is the result's, with its errno";
    EXPECT_EQ(collector.hits,
              (std::vector<CollectedHit>{Whole(1, "foo", 0), Whole(2, "bar foo", 4)}));

    FailingSource empty("");
    HitCollector none;
    const SearchResult failed_at_once = searcher.Search(empty, none);
    EXPECT_FALSE(failed_at_once.found);
    EXPECT_EQ(failed_at_once.read_error, EIO);

    // The same searcher has just reported EIO; the error belongs to one result and must not show
    // up in the next.
    MemorySource whole("foo\n");
    HitCollector again;
    EXPECT_EQ(searcher.Search(whole, again).read_error, 0) << "the next stream starts clean";
}

TEST(LiteralSearcherTest, CanBeReusedForManyStreams)
{
    LiteralSearcher searcher("needle", true, 7);
    for (int round = 0; round < 3; ++round) {
        MemorySource source("hay\nNEEDLE\n");
        HitCollector collector;
        EXPECT_TRUE(searcher.Search(source, collector).found);
        EXPECT_EQ(collector.hits, (std::vector<CollectedHit>{Whole(2, "NEEDLE", 0)}));
    }
}

}  // namespace

// Records where each read lands, to check the buffer keeps reads on aligned addresses also after
// it has carried over a partial line (the kernel's copy is much slower into a misaligned one).
class AlignmentProbe : public ByteSource {
  public:
    explicit AlignmentProbe(std::string_view data) : source_(data) {}
    ssize_t Read(char* buf, size_t cap) override
    {
        const ssize_t got = source_.Read(buf, cap);
        if (got > 0) {  // a read that copies nothing may land anywhere
            // The comparison adds 1 when the address is not a multiple of 64 and 0 otherwise.
            misaligned += reinterpret_cast<uintptr_t>(buf) % 64 != 0;
            ++reads;
        }
        // The result is passed on as it came, so the searcher sees the end of the stream or an
        // error as it would without the probe.
        return got;
    }
    int reads = 0;
    int misaligned = 0;

  private:
    MemorySource source_;
};

TEST(LiteralSearcherTest, ReadsIntoAlignedDestinations)
{
    // Lines of odd lengths and a line longer than the shown limit make every kind of carry-over.
    std::string text;
    // Lengths before the newline or " foo" cycle through 0 to 96, so the partial line left at the
    // end of a block varies in size.
    for (int i = 0; i < 5000; ++i) {
        text += std::string(static_cast<size_t>(i % 97), 'x') + (i % 7 == 0 ? " foo\n" : "\n");
    }
    text += std::string(kMaxShown * 3, 'y') + "foo" + std::string(1000, 'z') + "\nfoo\n";
    for (size_t block : {size_t{256}, size_t{4096}, LiteralSearcher::kDefaultBlockSize}) {
        LiteralSearcher searcher("foo", false, block);
        AlignmentProbe source(text);
        HitCollector collector;
        EXPECT_TRUE(searcher.Search(source, collector).found);
        // With a single read nothing would be carried over, and the alignment check would prove
        // nothing.
        EXPECT_GT(source.reads, 1) << block;
        EXPECT_EQ(source.misaligned, 0) << block;
        // Every i divisible by 7 from 0 to 4998 gives a hit, 714 + 1 of them. The long line and
        // the last line add one each, 717 in all.
        EXPECT_EQ(collector.hits.size(), 5000u / 7 + 1 + 2) << block;
    }
}
