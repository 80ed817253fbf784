// libFuzzer target for the matching core: bytes in, occurrences out. Every occurrence, its line
// number, its column and the text shown for it (whole lines and excerpts of long ones) is
// checked against a plain reference written here from the searcher's contract, and every
// kernel of the matcher against a byte-by-byte search. A sink that is done ends the search
// right after the hit that made it so. The needle is then taken as a regular expression: its
// rows with the prefilter must be those of the engine alone (RegexPrefilterCheck).
//
// Input: [flags] [needle length] [needle] [text]
//   flags bit 0: ignore case
//   flags bit 1: the text is run-length coded: 0xFF, count, byte stands for count * 512 copies
//                of byte, so that short inputs make lines longer than a shown line
//   flags bits 2-4: the block size (0: the default, else tiny); bits 5-7: the read size limit
//   an odd needle length makes the regex search take whole words
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/match/HitSink.h"
#include "search/match/LiteralFinder.h"
#include "search/match/LiteralSearcher.h"
#include "search/match/SimdLevel.h"
#include "search/match/StopToken.h"
#include "search/source/MemorySource.h"
#include "tests/fuzz/RegexPrefilterCheck.h"

using namespace trovex::source;
using namespace trovex::match;

namespace {

// What the reference shows for one occurrence. A line shown whole is a view of the searched
// text, so that the hits of one long line keep no copies of it; only excerpts, a few hundred
// bytes each, are owned.
struct Hit {
    int64_t line;
    std::string_view whole_line;  // of the searched text; empty when the hit is an excerpt
    std::string excerpt;
    size_t column;
    size_t text_column;
    std::string_view text() const { return excerpt.empty() ? whole_line : excerpt; }
};

// Every run stays quick: a long line of one repeated byte would otherwise give a hundred
// thousand excerpts. The searcher is told to stop there, as a full match list tells it.
constexpr size_t kMaxHits = 2000;

[[noreturn]] void fail(const char* what, size_t index)
{
    fprintf(stderr, "matching core differs from the reference: %s (item %zu)\n", what, index);
    abort();
}

// Checks each hit against the reference's as it arrives and keeps none of them: two thousand
// hits in a line of 64 KiB would otherwise hold two thousand copies of it, more memory than a
// fuzzing run may take.
class ReferenceCheck : public HitSink {
  public:
    explicit ReferenceCheck(const std::vector<Hit>& expected) : expected_(expected) {}
    void OnHit(const TextHit& hit) override
    {
        if (seen_ == expected_.size())
            fail("number of occurrences", seen_);
        const Hit& want = expected_[seen_];
        if (hit.line_number != want.line)
            fail("line number", seen_);
        if (hit.column != want.column)
            fail("column", seen_);
        if (hit.text != want.text() || hit.text_column != want.text_column)
            fail("shown text", seen_);
        if (++seen_ >= kMaxHits)
            stop.Stop();
    }
    size_t seen() const { return seen_; }
    StopToken stop;  // stopped at kMaxHits

  private:
    const std::vector<Hit>& expected_;
    size_t seen_ = 0;
};

// The reference's own loops carry no coverage feedback: they are plain by design, and tracing
// their comparisons over long decoded texts would take most of each run.
#define TROVEX_REFERENCE __attribute__((no_sanitize("coverage")))

TROVEX_REFERENCE char fold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

TROVEX_REFERENCE bool same_at(std::string_view text, size_t at, std::string_view needle,
                              bool ignore_case)
{
    for (size_t i = 0; i < needle.size(); ++i) {
        if (ignore_case ? fold(text[at + i]) != fold(needle[i]) : text[at + i] != needle[i])
            return false;
    }
    return true;
}

TROVEX_REFERENCE size_t naive_find(std::string_view text, std::string_view needle, bool ignore_case)
{
    for (size_t at = 0; needle.size() <= text.size() && at <= text.size() - needle.size(); ++at) {
        if (same_at(text, at, needle, ignore_case))
            return at;
    }
    return LiteralFinder::npos;
}

TROVEX_REFERENCE bool continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// What is shown for an occurrence at `at` of the line text `line` (the line up to its newline, NULs
// included): the whole line when it is short, otherwise up to kExcerptContext bytes on each
// side, a cut mark for each cut end, cuts moved off UTF-8 continuation bytes.
TROVEX_REFERENCE Hit shown(int64_t number, std::string_view line, size_t at, size_t needle_size)
{
    if (line.size() <= LiteralSearcher::kMaxShownLine)
        return {number, line, {}, at, at};
    const size_t context = LiteralSearcher::kExcerptContext;
    size_t from = at > context ? at - context : 0;
    const bool cut_front = from > 0;
    for (int i = 0; cut_front && i < 3 && from < at && continuation(line[from]); ++i)
        ++from;
    const size_t match_end = at + needle_size;
    size_t stop = line.size();
    const bool cut_end = stop > match_end + context;
    if (cut_end)
        stop = match_end + context;
    for (int i = 0; cut_end && i < 3 && stop > match_end && continuation(line[stop]); ++i)
        --stop;
    std::string text;
    if (cut_front)
        text += LiteralSearcher::kCutMark;
    const size_t text_column = text.size() + (at - from);
    text.append(line.substr(from, stop - from));
    if (cut_end)
        text += LiteralSearcher::kCutMark;
    return {number, {}, std::move(text), at, text_column};
}

TROVEX_REFERENCE std::vector<Hit> reference(std::string_view input, std::string_view needle,
                                            bool ignore_case)
{
    std::vector<Hit> hits;
    if (needle.empty() || needle.find('\n') != std::string_view::npos)
        return hits;
    int64_t number = 0;
    for (size_t start = 0; start < input.size() && hits.size() < kMaxHits;) {
        ++number;
        const size_t newline = input.find('\n', start);
        const size_t end = newline == std::string_view::npos ? input.size() : newline;
        std::string_view line = input.substr(start, end - start);
        for (size_t at = 0; at + needle.size() <= line.size() && hits.size() < kMaxHits;) {
            if (same_at(line, at, needle, ignore_case)) {
                hits.push_back(shown(number, line, at, needle.size()));
                at += needle.size();
            } else {
                ++at;
            }
        }
        start = end + 1;
    }
    return hits;
}

// Decoded texts stay below this, so that every run is quick: one long line and its neighbours.
constexpr size_t kMaxDecoded = 72 * 1024;

TROVEX_REFERENCE std::string decode_runs(std::string_view coded)
{
    std::string text;
    for (size_t i = 0; i < coded.size(); ++i) {
        if (static_cast<unsigned char>(coded[i]) == 0xFF && i + 2 < coded.size()) {
            const size_t run = static_cast<unsigned char>(coded[i + 1]) * size_t{512};
            text.append(std::min(run, kMaxDecoded - std::min(kMaxDecoded, text.size())),
                        coded[i + 2]);
            i += 2;
        } else {
            text.push_back(coded[i]);
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t flags = data[0];
    const size_t needle_size = std::min<size_t>(data[1], size - 2);
    const std::string_view needle(reinterpret_cast<const char*>(data + 2), needle_size);
    const std::string_view rest(reinterpret_cast<const char*>(data + 2 + needle_size),
                                size - 2 - needle_size);
    const bool ignore_case = (flags & 1) != 0;
    const std::string text = (flags & 2) != 0 ? decode_runs(rest) : std::string(rest);
    const unsigned block_code = (flags >> 2) & 7;
    const size_t block_size =
        block_code == 0 ? LiteralSearcher::kDefaultBlockSize : block_code * 5 - 4;
    const size_t max_chunk = ((flags >> 5) & 7) * 3;  // 0: no limit

    // The matcher: every kernel finds the leftmost occurrence, as a byte-by-byte search does.
    LiteralFinder matcher(needle, ignore_case);
    const size_t expected_at =
        needle.empty() ? LiteralFinder::npos : naive_find(text, needle, ignore_case);
    for (SimdLevel level : {SimdLevel::kScalar, SimdLevel::kSse2, SimdLevel::kAvx2}) {
        if (SimdLevelSupported(level) &&
            matcher.find(text.data(), text.size(), level) != expected_at)
            fail("leftmost occurrence of a kernel", static_cast<size_t>(level));
    }

    // The searcher: every occurrence, in order, read in blocks and pieces of the given sizes.
    LiteralSearcher searcher(needle, ignore_case, block_size);
    MemorySource source(text, max_chunk);
    const std::vector<Hit> expected = reference(text, needle, ignore_case);
    ReferenceCheck check(expected);
    const bool found = searcher.Search(source, check, &check.stop).found;
    if (check.seen() != expected.size())
        fail("number of occurrences", check.seen());
    if (found != !expected.empty())
        fail("found", 0);

    CheckRegexPrefilter(needle, text, ignore_case, needle_size % 2 == 1, block_size, max_chunk);
    return 0;
}
