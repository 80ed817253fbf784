#pragma once

#include <cstddef>
#include <cstdint>

#include "search/source/ByteSource.h"

namespace trovex::source {

// Passes a stream on block by block and ends it at the first block that holds a NUL byte,
// which marks the file as binary. A NUL in the first block yields no byte at all; one found
// later ends the stream before its block, so what the reader saw of the earlier blocks stands.
//
// A block is what one Read returns: up to kBlockSize bytes, or up to the reader's cap when that
// is smaller, gathered from as many reads of the inner source as it takes, so that where a
// block ends depends on the reads asked for and not on how short the inner source's reads are.
//
// Used by one thread at a time, like the source it wraps.
class BinaryCheckSource : public ByteSource {
  public:
    // ripgrep's buffer size, so that a late NUL cuts off about as much as it does with ripgrep.
    static constexpr size_t kBlockSize = 64 * 1024;

    // The inner source is not owned and must outlive this one.
    explicit BinaryCheckSource(ByteSource& inner) : inner_(inner) {}

    ssize_t Read(char* buf, size_t cap) override;

    // A NUL ended the stream (so far: the answer is final once Read returned 0).
    bool binary() const { return binary_; }
    // The NUL was in the first block: the stream yielded nothing, the file is to be skipped.
    bool skipped_whole() const { return binary_ && yielded_ == 0; }

  private:
    ByteSource& inner_;
    uint64_t yielded_ = 0;  // bytes passed on
    bool ended_ = false;    // the inner source ended, failed, or a NUL was met
    // The errno of the inner source's failure after part of a block was read, 0 when none.
    int failed_errno_ = 0;
    bool binary_ = false;
};

}  // namespace trovex::source
