#pragma once
// The distinct trigrams of the block being read: a trigram seen again in the same block costs one
// bit test in a 2 MiB bitmap rather than a visit to its posting list. At the block's end they go
// to the batch, and the batch, once full, to the appender.
//
// Threads: the build's reading thread's alone.

#include <cstdint>
#include <memory>
#include <vector>

#include "search/index/Trigram.h"
#include "search/index/TrigramBatch.h"

namespace trovex::index {

class PostingAppender;

class BlockTrigrams {
  public:
    explicit BlockTrigrams(PostingAppender* appender);

    void Add(uint32_t key)
    {
        uint64_t& word = seen_[key >> 6];
        const uint64_t bit = uint64_t{1} << (key & 63);
        if ((word & bit) != 0)
            return;
        word |= bit;
        batch_->keys.push_back(key);
    }
    // Ends the block numbered `block`, whose trigrams are those added since the last end.
    void EndBlock(uint32_t block);
    // Hands over the batch, however full.
    void Flush();
    uint64_t Bytes() const;

  private:
    std::vector<uint64_t> seen_;  // a bit per trigram of the current block
    std::unique_ptr<TrigramBatch> batch_;
    size_t block_begin_ = 0;  // where the current block's keys begin in the batch
    PostingAppender* appender_;
};

}  // namespace trovex::index
