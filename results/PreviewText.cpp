/*
 * Splits a source into lines and keeps those within kPreviewContext of the hit, with the hit
 * marked. read_preview_text reads decoded chunks and hands each wanted line's bytes to a
 * LineKeeper, in as many pieces as the chunks make of it. Finish then turns the kept bytes into
 * the shown line, and must be called last because it moves them out. Lines before the window are
 * counted but not stored.
 */
#include "results/PreviewText.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "search/match/LineExcerpt.h"
#include "search/source/Utf16Source.h"

using trovex::match::line_excerpt::Cut;
using trovex::match::line_excerpt::kContext;
using trovex::match::line_excerpt::kCutMark;

namespace {

// One line as it is read: its first bytes, and for the hit's line the bytes around the row's
// column too, so that a long line can be cut around the hit as its row was.
class LineKeeper {
  public:
    // Keeps a reference to the hit, which must outlive the keeper.
    LineKeeper(const PreviewHit& hit, bool is_hit_line) : hit_(hit), is_hit_line_(is_hit_line)
    {
        // With column -1, or on another line, both bounds stay 0 and nothing is gathered in
        // around_.
        if (is_hit_line_ && hit_.column >= 0) {
            const auto column = static_cast<size_t>(hit_.column);
            // The test keeps the unsigned subtraction from wrapping near the line's start.
            around_from_ = column > kContext ? column - kContext : 0;
            around_to_ = column + hit_.marked.size() + kContext;
        }
    }

    void Append(const char* bytes, size_t n)
    {
        if (head_.size() < kPreviewLineBytes)
            head_.append(bytes, std::min(n, kPreviewLineBytes - head_.size()));
        if (around_to_ > around_from_) {
            // Copies the overlap of this piece with the wanted range: with 100 bytes read before,
            // a piece of 50 and the range [120, 300), from is 120 and to is 150, so bytes 20 to 49
            // of the piece are taken.
            const size_t from = std::max(length_, around_from_);
            const size_t to = std::min(length_ + n, around_to_);
            if (to > from)
                around_.append(bytes + (from - length_), to - from);
        }
        // Counts the bytes not kept too; Finish tells a cut line by this.
        length_ += n;
    }

    PreviewLine Finish(int64_t number)
    {
        PreviewLine line;
        line.number = number;
        // The length test makes sure that head_ holds the line's real end, not a '\r' where the
        // keeping stopped.
        if (length_ > 0 && length_ <= head_.size() && head_.back() == '\r')
            head_.pop_back();  // a Windows line end, as rows leave it out
        const bool whole = length_ <= kPreviewLineBytes;
        // The limit is 9360 bytes (65536 / 7 = 9362, rounded down to a multiple of 4). In a longer
        // line, a 5-byte hit at column 9358 ends at 9363 and takes the bytes around it; one at
        // column 9000 ends at 9005 and takes the head.
        const bool around_hit =
            !whole && around_to_ > around_from_ && around_.size() >= hit_.marked.size() &&
            static_cast<size_t>(hit_.column) + hit_.marked.size() > kPreviewLineBytes;
        if (whole) {
            line.text = std::move(head_);
        } else if (around_hit) {
            line.text = Excerpt(around_, static_cast<size_t>(hit_.column) - around_from_,
                                around_from_ > 0, around_from_ + around_.size() < length_);
        } else {
            line.text = Excerpt(head_, 0, false, true);
        }
        // A cut line's offsets are not the file's, so its search starts from 0.
        if (is_hit_line_)
            MarkHit(&line, whole ? static_cast<size_t>(std::max<int64_t>(hit_.column, 0)) : 0);
        return line;
    }

  private:
    std::string Excerpt(const std::string& bytes, size_t at, bool cut_front, bool cut_end) const
    {
        // Room for the bytes and a cut mark at each end.
        std::string out(bytes.size() + 2 * kCutMark.size(), '\0');
        const char* from = bytes.data();
        const auto excerpt = Cut(from, from + at, std::min(hit_.marked.size(), bytes.size() - at),
                                 from + bytes.size(), cut_front, cut_end, out.data());
        return std::string(excerpt.text);
    }

    // Where the row marked the hit when its bytes are still there, else their first occurrence.
    void MarkHit(PreviewLine* line, size_t column) const
    {
        const std::string& marked = hit_.marked;
        if (marked.empty())
            return;
        size_t at = std::string::npos;
        if (hit_.column >= 0 && line->text.compare(column, marked.size(), marked) == 0)
            at = column;
        else
            at = line->text.find(marked);
        if (at == std::string::npos)
            return;
        line->mark_offset = at;
        line->mark_length = marked.size();
    }

    const PreviewHit& hit_;
    bool is_hit_line_;
    std::string head_;    // the line's first bytes, at most kPreviewLineBytes
    std::string around_;  // the hit line's bytes [around_from_, around_to_)
    size_t around_from_ = 0;
    size_t around_to_ = 0;
    size_t length_ = 0;  // the line's bytes read so far
};

}  // namespace

PreviewText read_preview_text(trovex::source::ByteSource& source, const PreviewHit& hit,
                              const std::function<bool()>& stopped)
{
    PreviewText out;
    const int64_t first = std::max<int64_t>(1, hit.line - kPreviewContext);
    const int64_t last = hit.line + kPreviewContext;
    trovex::source::Utf16Source text(source);
    constexpr size_t kChunk = 64 * 1024;
    const auto buffer = std::make_unique<char[]>(kChunk);
    int64_t number = 1;
    std::unique_ptr<LineKeeper> line;
    auto begin_line = [&] {
        line = number >= first && number <= last
                   ? std::make_unique<LineKeeper>(hit, number == hit.line)
                   : nullptr;
    };
    begin_line();
    // Starts true so that an empty file gives no line; "a\n" gives one line and "a\nb" gives two.
    bool ended_with_newline = true;
    while (number <= last) {
        // Returns the lines so far with no problem set, so the caller must ask stopped itself to
        // tell a partial result.
        if (stopped())
            return out;
        const ssize_t n = text.Read(buffer.get(), kChunk);
        if (n < 0) {
            out.problem = std::string("it cannot be read: ") +
                          std::strerror(trovex::source::failed_read_errno());
            return out;
        }
        if (n == 0)
            break;
        const char* p = buffer.get();
        const char* end = p + n;
        while (p < end && number <= last) {
            const char* newline = static_cast<const char*>(std::memchr(p, '\n', end - p));
            const char* stop = newline != nullptr ? newline : end;
            if (line != nullptr)
                line->Append(p, static_cast<size_t>(stop - p));
            // Without a newline the keeper stays open for the next chunk: "ab" and then "cd\n"
            // become one line, "abcd".
            ended_with_newline = newline != nullptr;
            if (newline == nullptr)
                break;
            if (line != nullptr)
                out.lines.push_back(line->Finish(number));
            ++number;
            // Must follow the increment, since the keeper is chosen by the new number; past the
            // last line it is null and both loops end.
            begin_line();
            p = newline + 1;
        }
    }
    // The last line, when the file does not end it with a newline.
    if (!ended_with_newline && line != nullptr)
        out.lines.push_back(line->Finish(number));
    return out;
}
