#pragma once
// The pending changes of one outline list, between the kit (which queues them under the list's
// window lock) and the GUI copy (which takes them all at once on a GUI tick). Its mutex is held
// only to append an op or to swap the whole vector out, never across user code, so the GUI
// thread never waits for long and never for a window lock.
//
// Two vectors take turns: the GUI hands back the one it has applied, emptied but with its
// storage, for the kit to fill next. Once they have grown to the largest batch, queueing
// allocates nothing and the GUI thread frees nothing (freeing memory another thread allocated
// can hold the GUI for milliseconds).

#include <mutex>
#include <vector>

#include "platform/internal/ListOp.h"

namespace kit_internal {

class ListBatch {
  public:
    ListBatch();

    // Kit side. Queues `op` and asks for a GUI tick.
    void Push(ListOp op);
    // GUI side. Takes every queued op, in order, into `ops`, which must be empty; its storage is
    // kept for the ops queued next.
    void Take(std::vector<ListOp>& ops);
    // Any thread. True when no op is queued.
    bool Empty() const;

  private:
    mutable std::mutex mutex_;
    std::vector<ListOp> ops_;  // guarded by mutex_
};

}  // namespace kit_internal
