#include "search/index/PostingAppender.h"

namespace trovex::index {

namespace {

// Batches waiting at most: enough to ride out a slow file on either side, few enough that the
// reading side never runs far ahead of the memory the table is known to take.
constexpr size_t kQueuedBatches = 4;

}  // namespace

PostingAppender::PostingAppender(bool own_thread) : table_bytes_(table_.Bytes())
{
    if (own_thread)
        thread_ = std::thread([this] { ApplyQueued(); });
}

PostingAppender::~PostingAppender()
{
    Close(true);
}

std::unique_ptr<TrigramBatch> PostingAppender::Hand(std::unique_ptr<TrigramBatch> batch)
{
    if (!thread_.joinable()) {
        Apply(*batch);
        batch->Clear();
        return batch;
    }
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return queued_.size() < kQueuedBatches; });
    queued_.push_back(std::move(batch));
    changed_.notify_all();
    if (spare_.empty())
        return std::make_unique<TrigramBatch>();
    std::unique_ptr<TrigramBatch> empty = std::move(spare_.back());
    spare_.pop_back();
    return empty;
}

void PostingAppender::Finish(uint32_t total_blocks, TreeIndex* index)
{
    Close(false);
    table_.Encode(total_blocks, index);
}

uint64_t PostingAppender::Bytes() const
{
    // The batches in the queue, the spares and the one being applied, at their usual size.
    constexpr uint64_t kBatches = (kQueuedBatches + 2) * kBatchKeys * sizeof(uint32_t);
    return table_bytes_.load(std::memory_order_relaxed) + kBatches;
}

void PostingAppender::ApplyQueued()
{
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return !queued_.empty() || closing_; });
        if (queued_.empty())
            return;  // closing, and every batch applied
        std::unique_ptr<TrigramBatch> batch = std::move(queued_.front());
        queued_.pop_front();
        changed_.notify_all();
        guard.unlock();
        Apply(*batch);
        batch->Clear();
        guard.lock();
        spare_.push_back(std::move(batch));
    }
}

void PostingAppender::Apply(const TrigramBatch& batch)
{
    size_t at = 0;
    for (const TrigramBatch::BlockEnd& end : batch.ends) {
        for (; at < end.end; ++at)
            table_.Add(batch.keys[at], end.block);
    }
    table_bytes_.store(table_.Bytes(), std::memory_order_relaxed);
}

void PostingAppender::Close(bool drop_queued)
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (drop_queued)
            queued_.clear();
        closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

}  // namespace trovex::index
