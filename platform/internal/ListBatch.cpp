#include "platform/internal/ListBatch.h"

#include "platform/internal/GuiQueue.h"

namespace kit_internal {

namespace {

// Room for the ops of a tick or so of streaming rows, from the start.
constexpr size_t kInitialOps = 16 * 1024;

}  // namespace

ListBatch::ListBatch()
{
    ops_.reserve(kInitialOps);
}

void ListBatch::Push(ListOp op)
{
    bool was_empty;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        was_empty = ops_.empty();
        ops_.push_back(std::move(op));
    }
    if (was_empty)
        RequestTick();
}

void ListBatch::Take(std::vector<ListOp>& ops)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ops.swap(ops_);
}

bool ListBatch::Empty() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return ops_.empty();
}

}  // namespace kit_internal
