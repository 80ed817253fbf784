#pragma once

#include <cstddef>
#include <cstdint>

#include "search/source/ByteSource.h"
#include "search/source/MappedBuffer.h"

namespace trovex::source {

// The bytes of a stream that a searcher still needs, in one mapped buffer: reads append a block
// behind them, and when the next block would not fit, the bytes before the offset the searcher
// still needs are dropped. Offsets are the stream's own, so they survive the move. Reads land on
// an aligned address, which the kernel copies into much faster.
//
// Owned by one searcher and used by its thread alone.
class StreamWindow {
  public:
    using Offset = uint64_t;
    static constexpr size_t kReadAlignment = 64;

    // No buffer: false until a window with one is moved in.
    StreamWindow() = default;
    // A window of `room` bytes (rounded down to the alignment), read `block_size` at a time. The
    // room must hold a block, the most a refill carries over and the alignment's padding. False
    // when the buffer could not be mapped.
    StreamWindow(size_t block_size, size_t room) noexcept;

    explicit operator bool() const { return static_cast<bool>(buffer_); }

    // Forgets every byte, for the next stream.
    void Reset();
    const char* At(Offset at) const { return buffer_.get() + head_ + (at - base_); }
    // Stream offsets of the first byte held and of the one after the last.
    Offset Base() const { return base_; }
    Offset End() const { return base_ + length_; }
    // True when the next block does not fit behind the bytes held: Refill then drops what lies
    // before its `keep_from`.
    bool NeedsRoom() const { return capacity_ - head_ - length_ < block_size_; }
    // Makes room if needed, keeping [keep_from, End()) (keep_from is clamped to the bytes held),
    // and reads up to a block. False at the stream's end or on a read error.
    bool Refill(ByteSource& src, Offset keep_from);
    // The errno of the read that failed since the last Reset (EIO when the source set none), or
    // 0 when none did.
    int read_error() const { return read_error_; }

  private:
    size_t block_size_ = 1;
    size_t capacity_ = 0;
    MappedBuffer buffer_;  // page-aligned
    Offset base_ = 0;      // stream offset of buffer_[head_]
    size_t head_ = 0;      // where the bytes held begin: the next read's end stays aligned
    size_t length_ = 0;    // bytes held from buffer_[head_] on
    int read_error_ = 0;
};

}  // namespace trovex::source
