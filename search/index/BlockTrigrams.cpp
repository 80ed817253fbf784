/*
 * Closes each block by recording where its keys end in the shared batch, and swaps the batch for
 * another at a block end once it holds kBatchKeys keys.
 */
#include "search/index/BlockTrigrams.h"

#include "search/index/PostingAppender.h"

namespace trovex::index {

BlockTrigrams::BlockTrigrams(PostingAppender* appender)
    : seen_(kTrigramSpace / 64, 0), batch_(std::make_unique<TrigramBatch>()), appender_(appender)
{
    batch_->keys.reserve(kBatchKeys);
}

void BlockTrigrams::EndBlock(uint32_t block)
{
    std::vector<uint32_t>& keys = batch_->keys;
    // Clearing just the words this block touched avoids a sweep of the whole bitmap.
    for (size_t i = block_begin_; i < keys.size(); ++i)
        seen_[keys[i] >> 6] = 0;  // every bit of the word is one of this block's
    batch_->ends.push_back({block, keys.size()});
    block_begin_ = keys.size();
    if (keys.size() >= kBatchKeys)
        Flush();
}

void BlockTrigrams::Flush()
{
    if (batch_->ends.empty())
        return;
    batch_ = appender_->Hand(std::move(batch_));
    batch_->keys.reserve(kBatchKeys);
    // Positions count from the start of the new batch.
    block_begin_ = 0;
}

uint64_t BlockTrigrams::Bytes() const
{
    return seen_.size() * sizeof(uint64_t) + batch_->keys.capacity() * sizeof(uint32_t) +
           batch_->ends.capacity() * sizeof(TrigramBatch::BlockEnd);
}

}  // namespace trovex::index
