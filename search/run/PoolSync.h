#pragma once
// Where a parallel search's workers and its search thread meet: the pool lock, what each side
// waits on, the look-ahead's bounds and the item the search thread waits for. The pool and the
// file tasks it runs (FileTask) share one.
//
// Threads: any. The pool lock guards the task stack, WalkFolder::in_stack and ::orphan, and the
// hand-over of a live file's hits; the rest is atomic.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "search/match/StopToken.h"
#include "search/run/LookAhead.h"
#include "search/walk/WalkFolder.h"

namespace trovex::run {

class PoolSync {
  public:
    PoolSync(match::StopToken& stop, size_t ahead_cap) : ahead(ahead_cap), stop_(stop) {}
    PoolSync(const PoolSync&) = delete;
    PoolSync& operator=(const PoolSync&) = delete;

    bool Running() const { return !stop_.Stopped(); }
    // Stops the search's stop token and wakes everyone who waits here. False when it was stopped
    // already.
    bool Stop();
    match::StopToken& stop() const { return stop_; }

    // Takes from the bytes held ahead, waking the workers waiting for room when it frees enough.
    void TakeAhead(size_t bytes);
    void ChangeAhead(size_t before, size_t after);
    // Wakes every worker, whatever it waits for.
    void WakeWorkers();
    // Marks `item` done and wakes the search thread if it waits for it.
    void Publish(walk::WalkItem& item);
    // Whether the search thread waits for `item` now.
    bool Awaited(const walk::WalkItem& item) const { return awaited.load() == &item; }

    LookAhead ahead;
    std::mutex lock;
    std::condition_variable work;  // workers: a task, room under the cap, a file gone live, stop
    std::condition_variable delivery;  // the search thread: the item it waits for moved on
    // The item the search thread waits for, or null. Compared, never dereferenced, by workers.
    std::atomic<const walk::WalkItem*> awaited{nullptr};

  private:
    match::StopToken& stop_;
};

}  // namespace trovex::run
