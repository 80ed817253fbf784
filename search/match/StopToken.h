#pragma once

#include <atomic>

namespace trovex::match {

// One search's one way to stop, read by everything that works for it: its pool and workers, its
// searchers between reads and after every hit, and its delivery. Lowered by Stop (a full list,
// the run's cancel, the pool's end) or by the flag it was made with (the window's "Cancel").
//
// Threads: Stop and Stopped on any thread at once. Relaxed: a stop is seen at the next look, and
// nothing else is published through it.
class StopToken {
  public:
    StopToken() = default;
    // Also stopped once `keep_going` is lowered; not owned, may be null, outlives the token.
    explicit StopToken(const std::atomic<bool>* keep_going) : keep_going_(keep_going) {}
    StopToken(const StopToken&) = delete;
    StopToken& operator=(const StopToken&) = delete;

    // True for the call that stopped it, false once it was stopped already.
    bool Stop() { return !stopped_.exchange(true, std::memory_order_relaxed); }
    bool Stopped() const { return stopped_.load(std::memory_order_relaxed) || Cancelled(); }
    // The flag it was made with was lowered: a cancel from outside, not a stop of its own.
    bool Cancelled() const
    {
        return keep_going_ != nullptr && !keep_going_->load(std::memory_order_relaxed);
    }

  private:
    std::atomic<bool> stopped_{false};
    const std::atomic<bool>* const keep_going_ = nullptr;
};

}  // namespace trovex::match
