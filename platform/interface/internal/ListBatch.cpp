/*
 * Passes list ops between two threads through a linked queue of chunks and a pool of emptied ones.
 * Push fills the tail chunk, Take unlinks the head, and Recycle returns its storage to the pool
 * that Push draws from first. One mutex guards both chains.
 */
#include "platform/interface/internal/ListBatch.h"

#include <utility>

#include "platform/interface/internal/GuiQueue.h"

namespace kit_internal {

ListBatch::~ListBatch()
{
    FreeChain(std::move(head_));
    FreeChain(std::move(free_));
}

void ListBatch::FreeChain(std::unique_ptr<Chunk> head)
{
    // The move detaches the next chunk before the old head is deleted, so each deletion sees a
    // null next.
    while (head)
        head = std::move(head->next);
}

void ListBatch::Push(ListOp op)
{
    bool was_empty;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        was_empty = head_ == nullptr;
        // No tail means the queue is empty or Take has removed the last chunk; op 1025 in a row
        // also starts a new chunk.
        if (tail_ == nullptr || tail_->ops.size() == kChunkOps) {
            std::unique_ptr<Chunk> chunk = std::move(free_);
            if (chunk) {
                free_ = std::move(chunk->next);
            } else {
                chunk = std::make_unique<Chunk>();
                chunk->ops.reserve(kChunkOps);
            }
            Chunk* added = chunk.get();
            (tail_ != nullptr ? tail_->next : head_) = std::move(chunk);
            tail_ = added;
        }
        tail_->ops.push_back(std::move(op));
    }
    // Only the op that ends an empty queue asks for a tick; later ones rely on that request.
    if (was_empty)
        RequestTick();
}

std::unique_ptr<ListBatch::Chunk> ListBatch::Take()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::unique_ptr<Chunk> chunk = std::move(head_);
    if (chunk) {
        head_ = std::move(chunk->next);
        if (!head_)
            tail_ = nullptr;
    }
    return chunk;
}

void ListBatch::Recycle(std::unique_ptr<Chunk> chunk)
{
    if (!chunk)
        return;
    // The ops go here, outside the lock: one may hold the last reference to a text arena.
    chunk->ops.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    chunk->next = std::move(free_);
    free_ = std::move(chunk);
}

bool ListBatch::Empty() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return head_ == nullptr;
}

}  // namespace kit_internal
