#include "search/match/RegexSearcher.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "search/match/LineExcerpt.h"
#include "search/match/LineScan.h"
#include "search/match/LiteralFinder.h"
#include "search/match/RegexMatcher.h"
#include "search/match/Utf8Scan.h"

namespace trovex::match {

namespace {

constexpr size_t kJitStackStart = 32 * 1024;
constexpr size_t kJitStackMax = 1024 * 1024;
// How long one engine call should take: a stop waits about this long.
constexpr std::chrono::steady_clock::duration kCallTarget = std::chrono::milliseconds(4);

// Offset of the byte after the last '\n' in [from, from + n), or 0 when there is none.
size_t AfterLastNewline(const char* from, size_t n)
{
    const void* newline = memrchr(from, '\n', n);
    return newline == nullptr ? 0
                              : static_cast<size_t>(static_cast<const char*>(newline) - from) + 1;
}

}  // namespace

void RegexSearcher::FreeMatchData::operator()(pcre2_real_match_data_8* data) const noexcept
{
    pcre2_match_data_free(data);
}

void RegexSearcher::FreeMatchContext::operator()(pcre2_real_match_context_8* context) const noexcept
{
    pcre2_match_context_free(context);
}

void RegexSearcher::FreeJitStack::operator()(pcre2_real_jit_stack_8* stack) const noexcept
{
    pcre2_jit_stack_free(stack);
}

RegexSearcher::RegexSearcher(const RegexMatcher& matcher) noexcept
    : matcher_(matcher), filtered_(matcher.prefiltered()), block_size_(matcher.limits().block_size),
      long_line_(matcher.limits().long_line), overlap_(std::min(kOverlap, long_line_ / 4)),
      line_budget_(std::chrono::milliseconds(matcher.limits().line_budget_ms)),
      count_lines_(matcher.limits().count_lines)
{
    // Room for an unfinished line shorter than long_line, the next block behind it and the
    // padding that aligns the read; a long line's carry-over (overlap_ + kLookBack) is smaller.
    const size_t room =
        (block_size_ + long_line_ + kLookBack + 3 * kReadAlignment) & ~(kReadAlignment - 1);
    window_ = source::StreamWindow(block_size_, room);
    excerpt_.reset(new (std::nothrow) char[room + 2 * line_excerpt::kCutMark.size()]);
    spans_.reset(new (std::nothrow) Span[kMaxSpans]);
    match_data_.reset(pcre2_match_data_create_from_pattern(matcher.code(), nullptr));
    match_context_.reset(pcre2_match_context_create(nullptr));
    if (match_context_) {
        const RegexLimits& limits = matcher.limits();
        pcre2_set_match_limit(match_context_.get(), limits.match_limit);
        pcre2_set_depth_limit(match_context_.get(), limits.depth_limit);
        pcre2_set_heap_limit(match_context_.get(), limits.heap_limit_kib);
        // Without a stack of its own the JIT has 32 KiB; a pattern needing more counts as too
        // complex, which a larger stack spares most of them.
        jit_stack_.reset(pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr));
        if (jit_stack_) {
            pcre2_jit_stack_assign(match_context_.get(), nullptr, jit_stack_.get());
        }
    }
    ready_ = window_ && excerpt_ && spans_ && match_data_ && match_context_;
}

RegexSearcher::~RegexSearcher() = default;

void RegexSearcher::Reset()
{
    window_.Reset();
    at_end_ = false;
    found_ = false;
    pos_ = 0;
    line_number_ = 1;
    filter_to_ = 0;
    long_mode_ = false;
    long_start_ = 0;
    long_from_ = 0;
    long_scan_ = 0;
    skipping_ = false;
    span_count_ = 0;
    slice_ = kFirstSlice;
    uncounted_ = false;
    uncounted_from_ = 0;
}

bool RegexSearcher::Stopped() const
{
    return stop_ != nullptr && stop_->Stopped();
}

SearchResult RegexSearcher::Search(source::ByteSource& src, HitSink& sink, const StopToken* stop)
{
    Reset();
    sink_ = &sink;
    stop_ = stop;
    if (!ready_) {
        return {};
    }
    while (!Stopped()) {
        Refill(src);
        if (!Process() || at_end_) {
            break;
        }
    }
    if (count_lines_) {
        CountSkippedLines();
        counters_.lines += static_cast<uint64_t>(line_number_ - 1);
    }
    return {found_, window_.read_error()};
}

bool RegexSearcher::Process()
{
    for (;;) {
        if (long_mode_) {
            if (!ProcessLongLine()) {
                return false;
            }
            if (long_mode_) {
                return true;  // it needs more of the line
            }
        }
        const Offset end = End();
        const Offset complete = at_end_ ? end : pos_ + AfterLastNewline(At(pos_), end - pos_);
        if (complete > pos_ && !ProcessLines(complete)) {
            return false;
        }
        if (at_end_ || End() - pos_ < long_line_) {
            return true;
        }
        CountSkippedLines();
        long_mode_ = true;
        long_start_ = pos_;
        long_from_ = pos_;
        long_scan_ = pos_;
        skipping_ = false;
        StartLine();
        ++counters_.lines_matched;
    }
}

bool RegexSearcher::ProcessLines(Offset to)
{
    while (pos_ < to) {
        if (Stopped()) {
            return false;
        }
        if (filtered_) {
            if (filter_to_ <= pos_) {
                filter_to_ = pos_ + FilterableBytes(At(pos_), to - pos_);
            }
            // The prefilter takes the lines before the one holding the first byte it cannot take.
            const Offset filtered_to =
                filter_to_ >= to ? to : pos_ + AfterLastNewline(At(pos_), filter_to_ - pos_);
            if (filtered_to > pos_ && !ProcessFiltered(filtered_to)) {
                return false;
            }
            if (pos_ >= to) {
                break;
            }
        }
        if (!MatchLineAt(pos_ + line_scan::FindNewline(At(pos_), to - pos_))) {
            return false;
        }
    }
    return true;
}

size_t RegexSearcher::FilterableBytes(const char* from, size_t n) const
{
    if (matcher_.literal() != nullptr) {
        return n;  // a line without the literal holds no match, whatever its bytes
    }
    // The engine's scan of a block would not see a line's invalid bytes as the line's own search
    // sees them (an invalid byte at a line's start lets .* start after it).
    return utf8_scan::FindInvalid(from, n);
}

size_t RegexSearcher::FindCandidate(Offset to)
{
    const size_t n = static_cast<size_t>(to - pos_);
    if (matcher_.literal() != nullptr) {
        return FindLiteralLine(At(pos_), n);
    }
    const int result = SlicedMatch(matcher_.block_code(), At(pos_), n, 0, 0, false);
    if (result == PCRE2_ERROR_NOMATCH) {
        return n;
    }
    if (result < 0) {
        // A limit: the lines' own searches count it where it lies. After a stop the first of them
        // sees it.
        return kFilterFailed;
    }
    return std::min<size_t>(pcre2_get_ovector_pointer(match_data_.get())[0], n - 1);
}

size_t RegexSearcher::FindLiteralLine(const char* from, size_t n) const
{
    const LiteralFinder& first = *matcher_.literal();
    size_t start = 0;  // of a line: the search goes on from here
    for (;;) {
        const size_t found = first.find(from + start, n - start);
        if (found == LiteralFinder::npos) {
            return n;
        }
        const size_t at = start + found;
        const size_t line_start = at - found + AfterLastNewline(from + start, found);
        const size_t line_end = at + line_scan::FindNewline(from + at, n - at);
        // A literal missing from the line is looked for after it, and the search leaps to the
        // line that holds it: the rarest of them sets the pace.
        bool every = true;
        for (const std::unique_ptr<LiteralFinder>& other : matcher_.other_literals()) {
            if (other->find(from + line_start, line_end - line_start) != LiteralFinder::npos) {
                continue;
            }
            if (line_end >= n) {
                return n;
            }
            const size_t next = other->find(from + line_end, n - line_end);
            if (next == LiteralFinder::npos) {
                return n;
            }
            start = line_end + AfterLastNewline(from + line_end, next);
            every = false;
            break;
        }
        if (every) {
            return at;
        }
    }
}

bool RegexSearcher::ProcessFiltered(Offset to)
{
    while (pos_ < to) {
        const size_t candidate = FindCandidate(to);
        if (candidate == kFilterFailed) {
            while (pos_ < to) {
                if (!MatchLineAt(pos_ + line_scan::FindNewline(At(pos_), to - pos_)) || Stopped()) {
                    return false;
                }
            }
            return true;
        }
        if (candidate >= to - pos_) {
            // Counted once a hit needs the number, or before the bytes go.
            if (!uncounted_) {
                uncounted_ = true;
                uncounted_from_ = pos_;
            }
            if (at_end_ && to == End() && *At(to - 1) != '\n') {
                ++line_number_;  // the last line, which has no newline
            }
            pos_ = to;
            return true;
        }
        const size_t line_start = AfterLastNewline(At(pos_), candidate);
        CountSkippedLines();
        line_number_ += static_cast<int64_t>(line_scan::CountNewlines(At(pos_), line_start));
        const Offset at = pos_ + candidate;
        pos_ += line_start;
        if (!MatchLineAt(at + line_scan::FindNewline(At(at), to - at)) || Stopped()) {
            return false;
        }
    }
    return true;
}

void RegexSearcher::CountSkippedLines()
{
    if (uncounted_) {
        line_number_ += static_cast<int64_t>(
            line_scan::CountNewlines(At(uncounted_from_), pos_ - uncounted_from_));
        uncounted_ = false;
    }
}

bool RegexSearcher::MatchLineAt(Offset line_end)
{
    CountSkippedLines();
    if (!MatchLine(pos_, line_end)) {
        return false;
    }
    pos_ = line_end < End() ? line_end + 1 : line_end;
    ++line_number_;
    return true;
}

int RegexSearcher::Match(Offset subject, Offset subject_end, Offset from, uint32_t options)
{
    return SlicedMatch(matcher_.code(), At(subject), static_cast<size_t>(subject_end - subject),
                       static_cast<size_t>(from - subject), options, true);
}

int RegexSearcher::SlicedMatch(const pcre2_code* code, const char* subject, size_t length,
                               size_t from, uint32_t options, bool budgeted)
{
    using Clock = std::chrono::steady_clock;
    const auto* text = reinterpret_cast<PCRE2_SPTR>(subject);
    for (;;) {
        // Starts up to the limit are tried, so the calls together try each start the one call
        // over the whole subject would, in the same order; the subject, and so what lookaround
        // and the anchors see, stays the same. A pattern that starts only where a call starts
        // (\G) is never cut.
        const size_t limit =
            matcher_.sliceable() && length - from > slice_ ? from + slice_ : length;
        pcre2_set_offset_limit(match_context_.get(), limit);
        // A call that ends the subject within the first slice's starts is neither cut nor
        // followed by a look at the budget: most lines are one such call, and two clock reads
        // cost more than the engine there. Its time is left out of the slice's and the line's.
        if (limit == length && length - from <= kFirstSlice) {
            return pcre2_match(code, text, length, from, options, match_data_.get(),
                               match_context_.get());
        }
        const Clock::time_point started = Clock::now();
        const int result =
            pcre2_match(code, text, length, from, options, match_data_.get(), match_context_.get());
        const Clock::duration took = Clock::now() - started;
        AdaptSlice(limit - from + 1, took);
        if (budgeted) {
            line_time_ += took;
        }
        if (result != PCRE2_ERROR_NOMATCH || limit == length) {
            return result;
        }
        if (Stopped()) {
            return kStopped;
        }
        if (budgeted && line_time_ > line_budget_) {
            return kOverBudget;
        }
        // The next character's start (the engine steps over a character's continuation bytes).
        from = limit + 1;
        for (int i = 0;
             i < 3 && from < length && (static_cast<unsigned char>(subject[from]) & 0xC0) == 0x80;
             ++i) {
            ++from;
        }
    }
}

void RegexSearcher::AdaptSlice(size_t covered, std::chrono::steady_clock::duration took)
{
    if (took > kCallTarget) {
        // Slower than wanted: as many starts as would have taken half the target.
        const auto starts = static_cast<double>(covered) *
                            static_cast<double>(kCallTarget.count()) /
                            (2.0 * static_cast<double>(took.count()));
        slice_ = std::max<size_t>(1, static_cast<size_t>(starts));
    } else if (took < kCallTarget / 8 && covered >= slice_) {
        slice_ = std::min(kMaxSlice, 2 * slice_);
    }
}

void RegexSearcher::StartLine()
{
    line_time_ = {};
    slice_ = std::min(slice_, kFirstSlice);
}

bool RegexSearcher::MatchLine(Offset start, Offset text_end)
{
    ++counters_.lines_matched;
    StartLine();
    span_count_ = 0;
    Offset from = start;
    while (from <= text_end) {
        const int result = Match(start, text_end, from, 0);
        if (result == PCRE2_ERROR_NOMATCH) {
            break;
        }
        if (result == kStopped) {
            return false;
        }
        if (result < 0) {
            // A limit (or another failure of the engine): the line gives no rows.
            ++counters_.lines_too_complex;
            span_count_ = 0;
            return true;
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match_data_.get());
        const Offset match_start = start + ovector[0];
        const Offset match_end = start + ovector[1];
        if (match_end <= match_start) {
            from = NextCharacter(match_start, text_end);
            continue;
        }
        if (span_count_ == kMaxSpans && !ReportSpans(start, text_end)) {
            return false;
        }
        spans_[span_count_++] = {static_cast<size_t>(match_start - start),
                                 static_cast<size_t>(match_end - match_start)};
        from = match_end;
    }
    return ReportSpans(start, text_end);
}

bool RegexSearcher::ReportSpans(Offset line_start, Offset text_end)
{
    const size_t count = span_count_;
    span_count_ = 0;
    for (size_t i = 0; i < count; ++i) {
        Report(line_start, text_end, line_start + spans_[i].at, spans_[i].length, false);
        if (Stopped()) {
            return false;
        }
    }
    return true;
}

bool RegexSearcher::ProcessLongLine()
{
    if (skipping_) {
        SkipToNewline();
        return true;
    }
    const Offset end = End();
    const size_t scanned = line_scan::FindNewline(At(long_scan_), end - long_scan_);
    const bool stop_found = scanned < end - long_scan_;
    long_scan_ += scanned;
    const bool final = stop_found || at_end_;
    if (!final && !window_.NeedsRoom()) {
        return true;  // fill the buffer first: each window then moves on by most of it
    }
    if (!MatchWindow(long_scan_, final)) {
        return false;
    }
    if (skipping_) {
        SkipToNewline();  // the engine gave up on the line
        return true;
    }
    if (!final) {
        return true;
    }
    pos_ = stop_found ? long_scan_ + 1 : end;
    ++line_number_;
    long_mode_ = false;
    return true;
}

bool RegexSearcher::MatchWindow(Offset window_end, bool final)
{
    const Offset window_first = long_from_;
    const Offset subject = std::max(
        {long_start_, window_.Base(), long_from_ > kLookBack ? long_from_ - kLookBack : 0});
    const uint32_t options =
        (subject > long_start_ ? PCRE2_NOTBOL : 0u) | (final ? 0u : PCRE2_NOTEOL);
    // A match that would need the bytes past the window shows as a partial one: the next window
    // starts with it. Only when the window began with it already (the match is longer than a
    // window) is it matched within what the window holds.
    bool partial = !final;
    while (long_from_ <= window_end) {
        if (Stopped()) {
            return false;
        }
        const int result =
            Match(subject, window_end, long_from_, options | (partial ? PCRE2_PARTIAL_HARD : 0u));
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match_data_.get());
        if (result == PCRE2_ERROR_PARTIAL) {
            const Offset partial_start = std::max(long_from_, subject + ovector[0]);
            if (partial_start > window_first) {
                long_from_ = partial_start;
                break;
            }
            partial = false;
            continue;
        }
        if (result == PCRE2_ERROR_NOMATCH) {
            // No match starts in the window, not even one cut off by its end, unless the window
            // had to be matched as it is.
            long_from_ = final     ? window_end + 1
                         : partial ? window_end
                                   : std::max(long_from_, window_end - overlap_);
            break;
        }
        if (result == kStopped) {
            return false;
        }
        if (result < 0) {
            ++counters_.lines_too_complex;
            skipping_ = true;
            return true;
        }
        const Offset match_start = subject + ovector[0];
        const Offset match_end = subject + ovector[1];
        if (partial && match_end + line_excerpt::kContext > window_end &&
            match_start > window_first) {
            long_from_ = match_start;  // its excerpt needs bytes past the window
            break;
        }
        if (match_end <= match_start) {
            long_from_ = NextCharacter(match_start, window_end);
            continue;
        }
        Report(long_start_, window_end, match_start, match_end - match_start, !final);
        long_from_ = match_end;
    }
    return !Stopped();
}

void RegexSearcher::SkipToNewline()
{
    const Offset end = End();
    const Offset from = std::max(long_scan_, window_.Base());
    const size_t newline = line_scan::FindNewline(At(from), end - from);
    if (newline == end - from && !at_end_) {
        long_scan_ = end;
        return;
    }
    pos_ = newline == end - from ? end : from + newline + 1;
    ++line_number_;
    long_mode_ = false;
    skipping_ = false;
}

void RegexSearcher::Report(Offset line_start, Offset text_end, Offset at, size_t length,
                           bool line_goes_on)
{
    found_ = true;
    const size_t column = static_cast<size_t>(at - line_start);
    const size_t line_size = static_cast<size_t>(text_end - line_start);
    if (!line_goes_on && line_size <= line_excerpt::kMaxShownLine) {
        sink_->OnHit(
            {line_number_, std::string_view(At(line_start), line_size), column, column, length});
        return;
    }
    const size_t context = line_excerpt::kContext;
    const Offset from = std::max(line_start, at >= context ? at - context : 0);
    const Offset stop = std::min(text_end, at + length + context);
    const line_excerpt::Excerpt excerpt =
        line_excerpt::Cut(At(from), At(at), length, At(stop), from > line_start,
                          stop < text_end || line_goes_on, excerpt_.get());
    sink_->OnHit({line_number_, excerpt.text, column, excerpt.text_column, length});
}

RegexSearcher::Offset RegexSearcher::NextCharacter(Offset at, Offset end) const
{
    Offset next = at + 1;
    for (int i = 0; i < 3 && next < end && (static_cast<unsigned char>(*At(next)) & 0xC0) == 0x80;
         ++i) {
        ++next;
    }
    return next;
}

void RegexSearcher::Refill(source::ByteSource& src)
{
    // Keep the unfinished line; of a long one only what its next window looks back on.
    Offset keep_from = pos_;
    if (long_mode_) {
        keep_from =
            skipping_ ? End()
                      : std::max(long_start_, long_from_ > kLookBack ? long_from_ - kLookBack : 0);
    }
    if (window_.NeedsRoom())
        CountSkippedLines();  // before the bytes go
    if (!window_.Refill(src, keep_from))
        at_end_ = true;
}

// The matcher's factory lives with what it makes, so that the searcher, which reads the matcher's
// compiled patterns, is the only one of the two that includes the other.
std::unique_ptr<FileSearcher> RegexMatcher::NewSearcher() const
{
    std::unique_ptr<RegexSearcher> searcher(new (std::nothrow) RegexSearcher(*this));
    if (!searcher || !searcher->ready()) {
        return nullptr;
    }
    return searcher;
}

}  // namespace trovex::match
