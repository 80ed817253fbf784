#pragma once
// The distinct trigrams of the block being read: a trigram seen again in the same block costs one
// bit test in a 2 MiB bitmap rather than a visit to its posting list. At the block's end they go
// to the batch, and the batch, once full, to the appender.
//
// Threads: the build's reading thread's alone.

#include <cstdint>
#include <memory>
#include <string_view>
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
    // Adds the trigrams that end in `run`, the next bytes of the block after `before` of them;
    // `key` is the trigram that ended with the byte before. Returns the one that ends the run.
    uint32_t AddRun(std::string_view run, uint32_t key, size_t before)
    {
        size_t i = 0;
        for (; i < run.size() && before + i < 2; ++i)
            key = next_trigram(key, static_cast<unsigned char>(run[i]));
        // Every key is written and only a new one kept: no branch to mispredict on the roughly
        // one in four that are new.
        std::vector<uint32_t>& keys = batch_->keys;
        size_t kept = keys.size();
        keys.resize(kept + run.size() - i);
        uint32_t* out = keys.data();
        uint64_t* seen = seen_.data();
        for (; i < run.size(); ++i) {
            key = next_trigram(key, static_cast<unsigned char>(run[i]));
            uint64_t& word = seen[key >> 6];
            const uint64_t bit = uint64_t{1} << (key & 63);
            out[kept] = key;
            kept += (word & bit) == 0 ? 1 : 0;
            word |= bit;
        }
        keys.resize(kept);
        return key;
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
