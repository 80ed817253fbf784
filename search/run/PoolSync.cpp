/*
 * Wakes the pool's two sides under its lock, so a thread that has just tested its condition cannot
 * miss the notice.
 */
#include "search/run/PoolSync.h"

namespace trovex::run {

bool PoolSync::Stop()
{
    if (!stop_.Stop())
        return false;
    std::lock_guard<std::mutex> guard(lock);
    work.notify_all();
    delivery.notify_all();
    return true;
}

void PoolSync::TakeAhead(size_t bytes)
{
    if (ahead.Take(bytes))
        WakeWorkers();
}

void PoolSync::ChangeAhead(size_t before, size_t after)
{
    if (ahead.Change(before, after))
        WakeWorkers();
}

void PoolSync::WakeWorkers()
{
    std::lock_guard<std::mutex> guard(lock);
    work.notify_all();
}

void PoolSync::Publish(walk::WalkItem& item)
{
    // Stored before awaited is read, while the search thread sets awaited before reading the
    // state, so one sees the other.
    item.state.store(walk::TaskState::kDone);
    if (Awaited(item)) {
        std::lock_guard<std::mutex> guard(lock);
        delivery.notify_one();
    }
}

}  // namespace trovex::run
