#pragma once
// Appends the trigrams of each block to their posting lists, on a thread of its own or on the
// caller's. Batches are applied in the order they are handed over, so the lists come out the
// same either way.
//
// Threads: Hand, Bytes and Finish are called by one thread, the build's. With a thread of its
// own, the appender's thread alone touches the table until Finish has joined it; the queue and
// the spare batches are shared under lock_.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "search/index/TrigramBatch.h"
#include "search/index/TrigramTable.h"

namespace trovex::index {

class PostingAppender {
  public:
    explicit PostingAppender(bool own_thread);
    // Drops what is still queued: a build that stopped early.
    ~PostingAppender();
    PostingAppender(const PostingAppender&) = delete;
    PostingAppender& operator=(const PostingAppender&) = delete;

    // Takes a filled batch and gives an empty one back to fill next; waits while the queue is
    // full, so that the reading side stays at most a few batches ahead.
    std::unique_ptr<TrigramBatch> Hand(std::unique_ptr<TrigramBatch> batch);
    // Applies what is queued, then fills the index's trigrams, offsets and postings.
    void Finish(uint32_t total_blocks, TreeIndex* index);
    // What the table and the batches take, as of the last batch applied.
    uint64_t Bytes() const;

  private:
    void ApplyQueued();
    void Apply(const TrigramBatch& batch);
    void Close(bool drop_queued);

    TrigramTable table_;
    std::atomic<uint64_t> table_bytes_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<TrigramBatch>> queued_;  // under lock_
    std::vector<std::unique_ptr<TrigramBatch>> spare_;  // under lock_
    bool closing_ = false;                              // under lock_
    std::thread thread_;
};

}  // namespace trovex::index
