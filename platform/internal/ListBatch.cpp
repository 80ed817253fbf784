#include "platform/internal/ListBatch.h"

#include "platform/internal/GuiQueue.h"

namespace kit_internal {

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

std::vector<ListOp> ListBatch::TakeAll()
{
    std::vector<ListOp> taken;
    std::lock_guard<std::mutex> lock(mutex_);
    taken.swap(ops_);
    return taken;
}

bool ListBatch::Empty() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return ops_.empty();
}

}  // namespace kit_internal
