#include "tests/fuzz/RegexPrefilterCheck.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "search/match/HitSink.h"
#include "search/match/RegexMatcher.h"
#include "search/match/StopToken.h"
#include "search/source/MemorySource.h"

using namespace trovex::source;
using namespace trovex::match;

namespace {

struct Row {
    int64_t line;
    size_t column;
    size_t length;
    size_t text;  // index in RowRecorder::texts
    size_t text_column;
};

// As the literal half: every run stays quick however many rows a text gives.
constexpr size_t kMaxRows = 2000;

[[noreturn]] void Fail(const char* what, std::string_view pattern)
{
    // The pattern is a view that need not end in a NUL, so its length goes in as the precision.
    fprintf(stderr, "prefiltered regex search differs from the engine alone: %s (pattern '%.*s')\n",
            what, static_cast<int>(pattern.size()), pattern.data());
    abort();
}

// The rows of the engine alone. Consecutive rows that show the same text (those of a line shown
// whole) share one copy of it: two thousand copies of a line of 64 KiB would be more memory
// than a fuzzing run may take.
class RowRecorder : public HitSink {
  public:
    void OnHit(const TextHit& hit) override
    {
        if (texts.empty() || texts.back() != hit.text)
            texts.emplace_back(hit.text);
        rows.push_back(
            {hit.line_number, hit.column, hit.length, texts.size() - 1, hit.text_column});
        if (rows.size() >= kMaxRows) {
            stop.Stop();
        }
    }
    StopToken stop;  // stopped at kMaxRows
    std::vector<Row> rows;
    std::vector<std::string> texts;
};

// Compares each row of a prefiltered search with the engine's as it arrives, keeping none.
class RowCheck : public HitSink {
  public:
    RowCheck(const RowRecorder& expected, std::string_view pattern)
        : expected_(expected), pattern_(pattern)
    {
    }
    void OnHit(const TextHit& hit) override
    {
        if (seen_ == expected_.rows.size()) {
            Fail("number of rows", pattern_);
        }
        const Row& want = expected_.rows[seen_];
        if (hit.line_number != want.line || hit.column != want.column ||
            hit.length != want.length || hit.text != expected_.texts[want.text] ||
            hit.text_column != want.text_column) {
            Fail("a row", pattern_);
        }
        if (++seen_ >= kMaxRows) {
            stop.Stop();
        }
    }
    size_t seen() const { return seen_; }
    StopToken stop;  // stopped at kMaxRows

  private:
    const RowRecorder& expected_;
    std::string_view pattern_;
    size_t seen_ = 0;
};

// Searches text with matcher, each hit to sink, and gives the searcher's counters.
MatchCounters SearchInto(const RegexMatcher& matcher, std::string_view text, size_t max_chunk,
                         HitSink& sink, const StopToken& stop)
{
    std::unique_ptr<FileSearcher> searcher = matcher.NewSearcher();
    if (!searcher) {
        abort();
    }
    MemorySource source(text, max_chunk);
    searcher->Search(source, sink, &stop);
    return searcher->counters();
}

}  // namespace

void CheckRegexPrefilter(std::string_view pattern, std::string_view text, bool ignore_case,
                         bool whole_word, size_t block_size, size_t max_chunk)
{
    const RegexOptions options{ignore_case, whole_word};
    RegexLimits engine_alone;
    engine_alone.prefilter = RegexPrefilter::kNone;
    engine_alone.count_lines = true;
    RegexError error;
    std::unique_ptr<RegexMatcher> reference =
        RegexMatcher::Compile(pattern, options, &error, engine_alone);
    if (!reference) {
        if (error.offset > pattern.size()) {
            Fail("error offset past the pattern", pattern);
        }
        return;
    }
    RowRecorder expected;
    const MatchCounters reference_counters =
        SearchInto(*reference, text, 0, expected, expected.stop);
    RegexLimits whole;
    whole.count_lines = true;
    RegexLimits tiny = whole;
    tiny.block_size = block_size;
    for (const RegexLimits& limits : {whole, tiny}) {
        std::unique_ptr<RegexMatcher> matcher =
            RegexMatcher::Compile(pattern, options, &error, limits);
        if (!matcher) {
            Fail("compiles only without the prefilter", pattern);
        }
        RowCheck check(expected, pattern);
        const MatchCounters counters = SearchInto(*matcher, text, max_chunk, check, check.stop);
        if (check.seen() != expected.rows.size()) {
            Fail("number of rows", pattern);
        }
        if (counters.lines != reference_counters.lines) {
            Fail("lines counted", pattern);
        }
    }
}
