#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "search/match/FileSearcher.h"
#include "search/match/HitSink.h"
#include "search/match/MatchCounters.h"
#include "search/source/ByteSource.h"
#include "search/source/StreamWindow.h"

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;
struct pcre2_real_match_context_8;
struct pcre2_real_jit_stack_8;

namespace trovex::match {

class RegexMatcher;

// Finds the matches of a RegexMatcher in a byte stream, line by line, and reports them as
// LiteralSearcher reports a literal's: same line rules ('\r' and NUL are bytes of the line like any
// other), whole lines up to kMaxShownLine and excerpts of longer ones.
//
// Each line gives every non-overlapping match, leftmost first, as grep -o -P lists them: after a
// match the search goes on at its end; an empty match gives no row and the search goes on one
// character later. The subject is the line alone, so ^ and $ are its edges and no match spans
// lines.
//
// Complete lines are buffered block by block. Where the pattern allows it (RegexMatcher), a
// prefilter picks the lines the engine runs on: a literal every match contains, or else the engine
// itself, in multi-line mode over the block's lines from the last one matched, which finds the
// line where the next match starts (lines holding bytes that are not UTF-8 are then matched
// one by one). A line longer than
// RegexLimits::long_line is matched window by window through a buffer of bounded size: each
// window sees kLookBack bytes before its first start (lookbehind, \b), and a match the window's
// end cuts off (PCRE2's partial matching tells) is matched again at the start of the next window.
// So every match that fits in a window (about long_line bytes) is found as in a whole line; one
// longer than that is matched within the window that starts with it, so it may come out shorter
// or be missed, and the next window then starts kOverlap bytes before that one's end.
//
// A line on which the engine hits a limit, or which takes more engine time than
// RegexLimits::line_budget_ms, gives no rows and is counted as too complex; in a line matched by
// windows the rows of earlier windows stay, as do the first kMaxSpans rows of a line with more.
//
// No engine call is left to run long: each may try only a slice of the start positions (PCRE2's
// offset limit), sized from how long the calls before it took so that one takes a few
// milliseconds, and the stop token is looked at between calls. A call that ends its subject
// within the first slice is not timed: the engine's limits alone hold it, as they hold a short
// line's time against the budget. One searcher per thread.
class RegexSearcher : public FileSearcher {
  public:
    static constexpr size_t kLookBack = 1024;  // PCRE2's longest lookbehind is 255 characters
    static constexpr size_t kOverlap = 64 * 1024;

    // matcher must outlive the searcher. ready() is false when memory was short.
    explicit RegexSearcher(const RegexMatcher& matcher) noexcept;
    ~RegexSearcher() override;

    RegexSearcher(const RegexSearcher&) = delete;
    RegexSearcher& operator=(const RegexSearcher&) = delete;

    bool ready() const { return ready_; }

    // As FileSearcher::Search.
    SearchResult Search(source::ByteSource& src, HitSink& sink,
                        const StopToken* stop = nullptr) override;
    MatchCounters counters() const override { return counters_; }

    static constexpr size_t kMaxSpans = 1024;  // a line's rows held back until it has no error

  private:
    using Offset = uint64_t;  // in the stream, so that state survives moving the buffer

    struct Span {
        size_t at;  // from the line's start
        size_t length;
    };
    struct FreeMatchData {
        void operator()(pcre2_real_match_data_8* data) const noexcept;
    };
    struct FreeMatchContext {
        void operator()(pcre2_real_match_context_8* context) const noexcept;
    };
    struct FreeJitStack {
        void operator()(pcre2_real_jit_stack_8* stack) const noexcept;
    };

    void Reset();
    bool Stopped() const;
    // Matches what the buffer holds; false once the search is to stop.
    bool Process();
    // Matches the complete lines from pos_ to to.
    bool ProcessLines(Offset to);
    // How many bytes from `from` on the prefilter can take (see FilterableBytes in the .cpp).
    size_t FilterableBytes(const char* from, size_t n) const;
    // Offset from pos_ of a byte of the first line in [pos_, to) that may hold a match, to - pos_
    // when none may, or kFilterFailed.
    size_t FindCandidate(Offset to);
    // With the literal prefilter: the offset in [from, from + n), which starts a line and ends
    // one, of the first occurrence of the matcher's literal in a line that holds its other
    // literals too, or n when there is none.
    size_t FindLiteralLine(const char* from, size_t n) const;
    // Matches the lines of [pos_, to), which FilterableBytes took, that the prefilter lets
    // through.
    bool ProcessFiltered(Offset to);
    // Matches the line starting at pos_ whose newline (or the stream's end) lies at line_end,
    // and moves pos_ past it.
    bool MatchLineAt(Offset line_end);
    // Adds the lines the prefilter skipped since uncounted_from_ to line_number_.
    void CountSkippedLines();
    // Matches [start, text_end), a line's whole text.
    bool MatchLine(Offset start, Offset text_end);
    bool ReportSpans(Offset line_start, Offset text_end);
    // Matches the line's pattern; returns the engine's result code (< 0: no match or an error),
    // kStopped or kOverBudget.
    int Match(Offset subject, Offset subject_end, Offset from, uint32_t options);
    // The first match of code in [subject, subject + length) from `from` on, tried a slice of
    // start positions per engine call. The calls' time counts against the line's budget where
    // budgeted.
    int SlicedMatch(const pcre2_real_code_8* code, const char* subject, size_t length, size_t from,
                    uint32_t options, bool budgeted);
    // Sizes the next slice after a call that covered `covered` start offsets in `took`.
    void AdaptSlice(size_t covered, std::chrono::steady_clock::duration took);
    // Starts the engine time of a new line.
    void StartLine();
    // The line from long_start_ is too long to match whole.
    bool ProcessLongLine();
    // Matches the buffered part of the long line from long_from_ to window_end, final when the
    // line's text ends there. Sets skipping_ when the engine gives up on the line.
    bool MatchWindow(Offset window_end, bool final);
    void SkipToNewline();
    // Reports [at, at + length) of the line from line_start whose text ends at text_end;
    // line_goes_on when its text continues past text_end (beyond the buffer).
    void Report(Offset line_start, Offset text_end, Offset at, size_t length, bool line_goes_on);
    // The first start after an empty match at `at` in a subject that ends at end.
    Offset NextCharacter(Offset at, Offset end) const;
    void Refill(source::ByteSource& src);

    const char* At(Offset at) const { return window_.At(at); }
    Offset End() const { return window_.End(); }

    static constexpr size_t kReadAlignment = source::StreamWindow::kReadAlignment;
    static constexpr size_t kFilterFailed = static_cast<size_t>(-1);
    static constexpr int kStopped = -10000;     // the stop token was stopped
    static constexpr int kOverBudget = -10001;  // the line took its engine time
    // Start positions a line's first call may try: enough for most lines in one call, few enough
    // for a pattern that costs much at each start.
    static constexpr size_t kFirstSlice = 256;
    // The most a call may try, after faster calls: a line whose cost rises suddenly waits
    // for at most one call this big.
    static constexpr size_t kMaxSlice = 64 * 1024;

    const RegexMatcher& matcher_;
    bool filtered_ = false;  // a prefilter (a literal or the engine's block scan) runs
    bool ready_ = false;
    size_t block_size_;
    size_t long_line_;
    size_t overlap_;  // kOverlap, or less for a small long_line
    source::StreamWindow window_;
    std::unique_ptr<char[]> excerpt_;
    std::unique_ptr<Span[]> spans_;  // a line's matches, reported once the line has no error
    size_t span_count_ = 0;
    std::unique_ptr<pcre2_real_match_data_8, FreeMatchData> match_data_;
    std::unique_ptr<pcre2_real_match_context_8, FreeMatchContext> match_context_;
    std::unique_ptr<pcre2_real_jit_stack_8, FreeJitStack> jit_stack_;
    MatchCounters counters_;
    std::chrono::steady_clock::duration line_budget_;
    bool count_lines_;                                 // RegexLimits::count_lines
    size_t slice_ = kFirstSlice;                       // start positions of the next engine call
    std::chrono::steady_clock::duration line_time_{};  // engine time of the current line

    // State of the running search; reset by each Search.
    HitSink* sink_ = nullptr;
    const StopToken* stop_ = nullptr;
    // The lines from uncounted_from_ to pos_ were skipped without being counted.
    bool uncounted_ = false;
    Offset uncounted_from_ = 0;
    bool at_end_ = false;
    bool found_ = false;
    Offset pos_ = 0;           // start of the first line not yet matched
    int64_t line_number_ = 1;  // of the line at pos_ (or the long line)
    Offset filter_to_ = 0;     // the prefilter can take [pos_, filter_to_)

    bool long_mode_ = false;  // matching the line from long_start_ window by window
    Offset long_start_ = 0;
    Offset long_from_ = 0;   // where the next match may start
    Offset long_scan_ = 0;   // no '\n' in [long_start_, long_scan_)
    bool skipping_ = false;  // the rest of the line is not searched
};

}  // namespace trovex::match
