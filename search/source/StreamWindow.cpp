/*
 * Slides a buffer along a stream: Refill moves the bytes still needed to the front when a block
 * would not fit, then appends one read behind them.
 */
#include "search/source/StreamWindow.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace trovex::source {

StreamWindow::StreamWindow(size_t block_size, size_t room) noexcept
    : block_size_(std::max<size_t>(block_size, 1)), capacity_(room & ~(kReadAlignment - 1)),
      buffer_(capacity_)
{
}

void StreamWindow::Reset()
{
    base_ = 0;
    head_ = 0;
    length_ = 0;
    read_error_ = 0;
}

bool StreamWindow::Refill(ByteSource& src, Offset keep_from)
{
    if (NeedsRoom()) {
        keep_from = std::clamp(keep_from, base_, End());
        const size_t keep = static_cast<size_t>(End() - keep_from);
        // Padding that ends the kept bytes on a multiple of 64: keep = 100 gives head = 28, so the
        // read lands at 128.
        const size_t head = (kReadAlignment - keep % kReadAlignment) % kReadAlignment;
        // Comes before base_ and head_ change, since At uses both; the ranges may overlap.
        std::memmove(buffer_.get() + head, At(keep_from), keep);
        base_ = keep_from;
        head_ = head;
        length_ = keep;
    }
    const size_t want = std::min(block_size_, capacity_ - head_ - length_);
    // Cleared so that a stale errno is not taken for this read's.
    errno = 0;
    const ssize_t got = src.Read(buffer_.get() + head_ + length_, want);
    if (got < 0)
        read_error_ = failed_read_errno();
    if (got <= 0)
        return false;
    length_ += std::min(static_cast<size_t>(got), want);
    return true;
}

}  // namespace trovex::source
