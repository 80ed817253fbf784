#include "tests/fuzz/RegexPrefilterCheck.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "search/match/HitSink.h"
#include "search/match/RegexMatcher.h"
#include "search/source/MemorySource.h"

using namespace trovex::source;
using namespace trovex::match;

namespace {

struct Row {
    int64_t line;
    size_t column;
    size_t length;
    std::string text;
    size_t text_column;
    bool operator==(const Row& other) const = default;
};

// As the literal half: every run stays quick however many rows a text gives.
constexpr size_t kMaxRows = 2000;

class RowCollector : public HitSink {
  public:
    void OnHit(const TextHit& hit) override
    {
        rows.push_back(
            {hit.line_number, hit.column, hit.length, std::string(hit.text), hit.text_column});
    }
    bool Done() const override { return rows.size() >= kMaxRows; }
    std::vector<Row> rows;
};

std::vector<Row> RowsOf(const RegexMatcher& matcher, std::string_view text, size_t max_chunk,
                        MatchCounters* counters)
{
    std::unique_ptr<FileSearcher> searcher = matcher.NewSearcher();
    if (!searcher) {
        abort();
    }
    MemorySource source(text, max_chunk);
    RowCollector collector;
    searcher->Search(source, collector);
    *counters = searcher->counters();
    return collector.rows;
}

[[noreturn]] void Fail(const char* what, std::string_view pattern)
{
    fprintf(stderr, "prefiltered regex search differs from the engine alone: %s (pattern '%.*s')\n",
            what, static_cast<int>(pattern.size()), pattern.data());
    abort();
}

}  // namespace

void CheckRegexPrefilter(std::string_view pattern, std::string_view text, bool ignore_case,
                         bool whole_word, size_t block_size, size_t max_chunk)
{
    const RegexOptions options{ignore_case, whole_word};
    RegexLimits engine_alone;
    engine_alone.prefilter = RegexPrefilter::kNone;
    RegexError error;
    std::unique_ptr<RegexMatcher> reference =
        RegexMatcher::Compile(pattern, options, &error, engine_alone);
    if (!reference) {
        if (error.offset > pattern.size()) {
            Fail("error offset past the pattern", pattern);
        }
        return;
    }
    MatchCounters reference_counters;
    const std::vector<Row> expected = RowsOf(*reference, text, 0, &reference_counters);
    RegexLimits tiny;
    tiny.block_size = block_size;
    for (const RegexLimits& limits : {RegexLimits{}, tiny}) {
        std::unique_ptr<RegexMatcher> matcher =
            RegexMatcher::Compile(pattern, options, &error, limits);
        if (!matcher) {
            Fail("compiles only without the prefilter", pattern);
        }
        MatchCounters counters;
        const std::vector<Row> rows = RowsOf(*matcher, text, max_chunk, &counters);
        if (rows.size() != expected.size()) {
            Fail("number of rows", pattern);
        }
        if (rows != expected) {
            Fail("a row", pattern);
        }
        if (counters.lines != reference_counters.lines) {
            Fail("lines counted", pattern);
        }
    }
}
