#include "search/match/LiteralSearcher.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "search/match/LineExcerpt.h"
#include "search/match/LineScan.h"
#include "search/match/WordByte.h"

namespace trovex::match {

LiteralSearcher::LiteralSearcher(std::string_view needle, bool ignore_case, size_t block_size,
                                 bool whole_word) noexcept
    : matcher_(needle, ignore_case), whole_word_(whole_word),
      block_size_(std::max<size_t>(block_size, 1))
{
    searchable_ = matcher_.valid() && needle.find('\n') == std::string_view::npos;
    if (!searchable_) {
        return;
    }
    const size_t needle_size = matcher_.size();
    // A refill carries over at most a whole shown line and the unsearched tail, or an
    // excerpt's context around a pending occurrence (see Refill).
    keep_max_ = std::max(kMaxShownLine, 2 * kExcerptContext) + needle_size + 1;
    // Twice the carry-over besides the block: a carry-over then moves only after at least
    // as many bytes have been read, so moving costs at most one copy per byte read.
    // Room for the padding that puts the next read's destination on an aligned address.
    window_ = source::StreamWindow(block_size_, block_size_ + 2 * keep_max_ + 2 * kReadAlignment);
    excerpt_.reset(
        new (std::nothrow) char[2 * kExcerptContext + needle_size + 2 * kCutMark.size()]);
    if (!window_ || !excerpt_) {
        window_ = source::StreamWindow();
        excerpt_.reset();
        searchable_ = false;
    }
}

LiteralSearcher::~LiteralSearcher() = default;

void LiteralSearcher::Reset()
{
    window_.Reset();
    at_end_ = false;
    found_ = false;
    line_number_ = 1;
    line_start_ = 0;
    counted_ = 0;
    search_from_ = 0;
    pending_ = false;
    pending_at_ = 0;
    pending_long_ = false;
    stop_scan_from_ = 0;
    stop_known_line_ = 0;
    known_stop_ = 0;
    long_line_ = 0;
}

SearchResult LiteralSearcher::Search(source::ByteSource& src, HitSink& sink, const StopToken* stop)
{
    Reset();
    if (!searchable_) {
        return {};
    }
    for (;;) {
        if (Stopped(stop) || !ScanBuffer(sink, stop) || at_end_) {
            return {found_, window_.read_error()};
        }
        Refill(src);
    }
}

bool LiteralSearcher::ScanBuffer(HitSink& sink, const StopToken* stop)
{
    const size_t needle_size = matcher_.size();
    const Offset end = End();
    for (;;) {
        if (pending_) {
            if (!ResolvePending(sink)) {
                return true;
            }
            if (Stopped(stop)) {
                return false;
            }
        }
        size_t offset = matcher_.find(At(search_from_), end - search_from_);
        if (offset == LiteralFinder::npos) {
            // An occurrence may still start in the last needle_size - 1 bytes.
            // The lines are counted only once a hit needs their number, or before the refill
            // drops the bytes: a file without a hit is never counted.
            if (end + 1 > needle_size) {
                search_from_ = std::max(search_from_, end + 1 - needle_size);
            }
            return true;
        }
        const Offset at = search_from_ + offset;
        CountTo(at);
        if (whole_word_ && at > line_start_ && IsAsciiWordByte(*At(at - 1))) {
            search_from_ = at + 1;  // a later start may still stand alone
            continue;
        }
        pending_ = true;
        pending_at_ = at;
        pending_long_ = line_start_ < window_.Base() || long_line_ == line_number_;
        stop_scan_from_ = at + needle_size;
    }
}

LiteralSearcher::WordEnd LiteralSearcher::PendingWordEnd() const
{
    const Offset match_end = pending_at_ + matcher_.size();
    if (match_end == End())
        return at_end_ ? WordEnd::kFree : WordEnd::kUnknown;
    return IsAsciiWordByte(*At(match_end)) ? WordEnd::kInWord : WordEnd::kFree;
}

bool LiteralSearcher::ScanForStop(Offset scan_end, Offset* stop)
{
    if (stop_scan_from_ >= scan_end) {
        return false;
    }
    size_t at = line_scan::FindNewline(At(stop_scan_from_), scan_end - stop_scan_from_);
    if (at < scan_end - stop_scan_from_) {
        *stop = stop_scan_from_ + at;
        return true;
    }
    stop_scan_from_ = scan_end;
    return false;
}

bool LiteralSearcher::ResolvePending(HitSink& sink)
{
    const Offset end = End();
    const Offset match_end = pending_at_ + matcher_.size();
    if (whole_word_) {
        const WordEnd word_end = PendingWordEnd();
        if (word_end == WordEnd::kUnknown)
            return false;  // the byte after it decides
        if (word_end == WordEnd::kInWord) {
            pending_ = false;
            search_from_ = pending_at_ + 1;
            return true;
        }
    }

    Offset stop = 0;
    if (!pending_long_) {
        if (stop_known_line_ == line_number_) {
            ReportWhole(sink, known_stop_);
            return true;
        }
        // The line is shown whole if its text stops within kMaxShownLine bytes.
        const Offset limit = line_start_ + kMaxShownLine;
        if (!ScanForStop(std::min(end, limit + 1), &stop)) {
            if (end > limit) {
                pending_long_ = true;
                long_line_ = line_number_;
            } else if (at_end_) {
                stop = end;  // the last line has no newline
            } else {
                return false;
            }
        }
        if (!pending_long_) {
            stop_known_line_ = line_number_;
            known_stop_ = stop;
            ReportWhole(sink, stop);
            return true;
        }
    }

    const Offset excerpt_end = match_end + kExcerptContext;
    if (ScanForStop(std::min(end, excerpt_end + 1), &stop)) {
        ReportExcerpt(sink, stop, false);
        return true;
    }
    if (stop_scan_from_ > excerpt_end) {
        ReportExcerpt(sink, excerpt_end, true);
        return true;
    }
    if (at_end_) {
        ReportExcerpt(sink, end, false);
        return true;
    }
    return false;
}

void LiteralSearcher::ReportWhole(HitSink& sink, Offset stop)
{
    const size_t column = static_cast<size_t>(pending_at_ - line_start_);
    TextHit hit{line_number_, std::string_view(At(line_start_), stop - line_start_), column, column,
                matcher_.size()};
    pending_ = false;
    found_ = true;
    search_from_ = pending_at_ + matcher_.size();
    sink.OnHit(hit);
}

void LiteralSearcher::ReportExcerpt(HitSink& sink, Offset stop, bool cut_end)
{
    const Offset at = pending_at_;
    const Offset from = std::max(line_start_, at >= kExcerptContext ? at - kExcerptContext : 0);
    const line_excerpt::Excerpt excerpt = line_excerpt::Cut(
        At(from), At(at), matcher_.size(), At(stop), from > line_start_, cut_end, excerpt_.get());
    TextHit hit{line_number_, excerpt.text, static_cast<size_t>(at - line_start_),
                excerpt.text_column, matcher_.size()};
    pending_ = false;
    found_ = true;
    search_from_ = at + matcher_.size();
    sink.OnHit(hit);
}

void LiteralSearcher::CountTo(Offset target)
{
    if (target <= counted_) {
        return;
    }
    const char* from = At(counted_);
    const size_t size = target - counted_;
    const size_t newlines = line_scan::CountNewlines(from, size);
    if (newlines != 0) {
        line_number_ += static_cast<int64_t>(newlines);
        const char* last = static_cast<const char*>(memrchr(from, '\n', size));
        line_start_ = counted_ + static_cast<size_t>(last - from) + 1;
    }
    counted_ = target;
}

void LiteralSearcher::Refill(source::ByteSource& src)
{
    if (window_.NeedsRoom())
        CountTo(search_from_);  // before the bytes go; KeepFrom needs the line's start too
    if (!window_.Refill(src, window_.NeedsRoom() ? KeepFrom() : window_.Base()))
        at_end_ = true;
}

LiteralSearcher::Offset LiteralSearcher::KeepFrom() const
{
    // Keep the current line while it may still be shown whole; of a longer one keep only the
    // context an excerpt needs. The unsearched tail lies after both.
    if (pending_) {
        return pending_long_
                   ? std::max(line_start_,
                              pending_at_ >= kExcerptContext ? pending_at_ - kExcerptContext : 0)
                   : line_start_;
    }
    const bool long_line = long_line_ == line_number_ || search_from_ - line_start_ > kMaxShownLine;
    const Offset context = search_from_ >= kExcerptContext ? search_from_ - kExcerptContext : 0;
    return long_line ? std::max(line_start_, context) : line_start_;
}

}  // namespace trovex::match
