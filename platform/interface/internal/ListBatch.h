#pragma once
// The pending changes of one outline list, between the kit (which queues them under the list's
// window lock) and the GUI copy (which applies them on its ticks). Its mutex is held only to
// append an op or to hand a chunk over, never across user code, so the GUI thread never waits
// for long and never for a window lock.
//
// Ops travel in chunks of a fixed size: the kit fills the last queued chunk, the GUI takes the
// oldest and gives it back once applied, emptied but with its storage, for the kit to fill again.
// So the memory held is what is in flight, a chunk at a time, however far the kit runs ahead at
// one moment; once enough chunks exist queueing allocates nothing, and the GUI thread frees
// nothing (freeing memory another thread allocated can hold the GUI for milliseconds).

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/interface/internal/ListOp.h"

namespace kit_internal {

class ListBatch {
  public:
    // How many ops a chunk holds.
    static constexpr size_t kChunkOps = 1024;

    struct Chunk {
        std::vector<ListOp> ops;      // never more than kChunkOps, so it never reallocates
        std::unique_ptr<Chunk> next;  // the chunk queued (or pooled) after this one
    };

    ListBatch() = default;
    ~ListBatch();
    ListBatch(const ListBatch&) = delete;
    ListBatch& operator=(const ListBatch&) = delete;

    // Kit side. Queues `op` and asks for a GUI tick.
    void Push(ListOp op);
    // GUI side. The oldest queued chunk with its ops in order (the one the kit is filling, too,
    // which the kit then no longer touches); null when nothing is queued.
    std::unique_ptr<Chunk> Take();
    // GUI side. Gives back a taken chunk whose ops have all been applied; it is emptied here.
    void Recycle(std::unique_ptr<Chunk> chunk);
    // Any thread. True when no op is queued.
    bool Empty() const;

  private:
    // Unlinks a chain of chunks one at a time, so that a long one never recurses.
    static void FreeChain(std::unique_ptr<Chunk> head);

    mutable std::mutex mutex_;
    // Guarded by mutex_. Queued chunks, oldest first; the kit appends to the last.
    std::unique_ptr<Chunk> head_;
    Chunk* tail_ = nullptr;        // the last of head_'s chain, or null
    std::unique_ptr<Chunk> free_;  // emptied chunks for the kit to fill
};

}  // namespace kit_internal
