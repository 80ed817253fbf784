#pragma once
// How many of a pool's started workers may take tasks, found by measure: a few run at first, more
// are let in while the files done per second rise with them, and the last step is taken back once
// they no longer do. Where workers contend in the kernel (every open and close takes one lock of
// the process) more of them can be slower than fewer; where they do not, the rate keeps rising
// and every started worker ends up running. The parked ones wait on the gate until it lets them
// in or the search stops.
//
// Threads: every call is made under the lock of the pool that owns the gate, the lock `guard`
// holds in WaitTurn; the pool's workers call it, and Stop wakes them from any thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "search/match/StopToken.h"

namespace trovex::run {

class WorkerGate {
  public:
    using Clock = std::chrono::steady_clock;

    // Files in one measured span: a few milliseconds of a tree of small files, so that the rate
    // is taken over thousands of opens, not over a handful of large files.
    static constexpr size_t kSpanFiles = 2048;
    // A step that does not raise the rate by this part is not worth its workers.
    static constexpr double kGain = 0.04;
    // Workers that run before anything is measured.
    static constexpr int kFirstActive = 4;

    // For `workers` started workers; with `adapt` false all of them run from the start.
    WorkerGate(int workers, bool adapt);

    // A number for the calling worker, from 0 up, the lower ones the first let in.
    int Enter() { return entered_++; }
    bool MayRun(int index) const { return index < active_; }
    // Waits while worker `index` is parked and `running` is raised.
    void WaitTurn(std::unique_lock<std::mutex>& guard, int index, const match::StopToken& stop);
    // A worker finished `files` tasks at `now`. May let more workers in or park one.
    void Done(size_t files, Clock::time_point now);
    // Wakes every parked worker, to see a stop.
    void WakeAll() { parked_.notify_all(); }
    // Lets every started worker run from now on, measured or not: for workers that open their
    // files in descriptor tables of their own, where nothing they share in the kernel makes more
    // of them slower, and a count settled on one noisy span would leave cores idle.
    void LetAllIn();

    int Active() const { return active_; }
    bool Settled() const { return settled_; }

  private:
    // One span is over at `now`, with `rate` files a second: the next step.
    void Step(double rate);

    const int workers_;
    int active_;
    int entered_ = 0;
    bool settled_;
    int last_active_ = 0;    // the count measured before the current one
    double last_rate_ = 0;   // its rate, files a second; 0 before the first span
    size_t span_files_ = 0;  // files done in the current span
    Clock::time_point span_start_{};
    std::condition_variable parked_;
};

}  // namespace trovex::run
