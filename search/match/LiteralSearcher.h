#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "search/match/FileSearcher.h"
#include "search/match/HitSink.h"
#include "search/match/LineExcerpt.h"
#include "search/match/LiteralFinder.h"
#include "search/match/TextHit.h"
#include "search/source/ByteSource.h"
#include "search/source/StreamWindow.h"

namespace trovex::match {

// Finds every occurrence of a literal in a byte stream and reports it with its line.
//
// Lines end at '\n'; a carriage return or a NUL is an ordinary byte of its line, searched
// and shown with the rest of it. Occurrences never span lines, so a needle holding '\n'
// matches nothing. Within a line the occurrences are the leftmost non-overlapping ones.
//
// A line of at most kMaxShownLine bytes is shown whole. A longer line is shown as an
// excerpt of up to kExcerptContext bytes on each side of the occurrence, with kCutMark in
// place of each cut-off end, and the cuts moved so that no UTF-8 sequence is split.
// Memory stays bounded by the block size and kMaxShownLine, however long the lines are.
//
// The stream is read in blocks into one buffer that the searcher allocates once and
// keeps; one LiteralSearcher runs one search at a time (use one per thread).
class LiteralSearcher : public FileSearcher {
  public:
    static constexpr size_t kMaxShownLine = line_excerpt::kMaxShownLine;
    static constexpr size_t kExcerptContext = line_excerpt::kContext;
    static constexpr std::string_view kCutMark = line_excerpt::kCutMark;
    static constexpr size_t kDefaultBlockSize = 256 * 1024;

    // block_size is the most that one Read asks for. Tests make it tiny so that
    // occurrences and lines straddle the reads; anything else should keep the default.
    // The constructor cannot throw: if its buffers cannot be allocated, Search finds
    // nothing.
    LiteralSearcher(std::string_view needle, bool ignore_case,
                    size_t block_size = kDefaultBlockSize, bool whole_word = false) noexcept;
    ~LiteralSearcher() override;

    LiteralSearcher(const LiteralSearcher&) = delete;
    LiteralSearcher& operator=(const LiteralSearcher&) = delete;

    // As FileSearcher::Search.
    SearchResult Search(source::ByteSource& src, HitSink& sink,
                        const StopToken* stop = nullptr) override;

  private:
    // Absolute offsets in the stream, so that state survives moving the buffer.
    using Offset = uint64_t;

    void Reset();
    static bool Stopped(const StopToken* stop) { return stop != nullptr && stop->Stopped(); }
    // Finds and reports occurrences in the buffered bytes until it needs more of them.
    // Returns false when `stop` was stopped.
    bool ScanBuffer(HitSink& sink, const StopToken* stop);
    // Reports the pending occurrence once enough of its line is buffered (or the stream
    // has ended). Returns false while it needs more bytes.
    bool ResolvePending(HitSink& sink);
    // With whole words: what the byte after the pending occurrence says of it.
    enum class WordEnd {
        kFree,     // a line's edge or a byte that is no word byte: the occurrence stands
        kInWord,   // a word byte: the occurrence is part of a longer word
        kUnknown,  // not buffered yet
    };
    WordEnd PendingWordEnd() const;
    // Scans [stop_scan_from_, scan_end) for the end of the line's text; returns whether it was
    // found (in *stop), and otherwise moves stop_scan_from_ to scan_end.
    bool ScanForStop(Offset scan_end, Offset* stop);
    void ReportWhole(HitSink& sink, Offset stop);
    void ReportExcerpt(HitSink& sink, Offset stop, bool cut_end);
    // Counts the lines up to target.
    void CountTo(Offset target);
    // Drops the bytes nothing needs any more and reads the next block.
    void Refill(source::ByteSource& src);
    // Where the bytes a refill carries over begin.
    Offset KeepFrom() const;

    const char* At(Offset at) const { return window_.At(at); }
    Offset End() const { return window_.End(); }

    static constexpr size_t kReadAlignment = source::StreamWindow::kReadAlignment;

    LiteralFinder matcher_;
    bool whole_word_;
    bool searchable_ = false;  // the needle is non-empty and holds no '\n'
    size_t block_size_;
    size_t keep_max_ = 0;  // most bytes a refill carries over
    source::StreamWindow window_;
    std::unique_ptr<char[]> excerpt_;  // an excerpt and its cut marks, while it is reported

    // State of the running search; reset by each Search.
    bool at_end_ = false;  // the source has no more bytes
    bool found_ = false;

    int64_t line_number_ = 1;  // line that holds counted_
    Offset line_start_ = 0;
    Offset counted_ = 0;  // lines are counted up to here
    Offset search_from_ = 0;

    // An occurrence found but not reported until the end of its line is known.
    bool pending_ = false;
    Offset pending_at_ = 0;
    bool pending_long_ = false;  // its line is longer than kMaxShownLine
    Offset stop_scan_from_ = 0;  // no '\n' in [pending_at_ + size, stop_scan_from_)

    // What is known about lines met so far, so that many hits on one line scan it once.
    int64_t stop_known_line_ = 0;  // line whose text ends at known_stop_
    Offset known_stop_ = 0;
    int64_t long_line_ = 0;  // line known to be longer than kMaxShownLine
};

}  // namespace trovex::match
