#include "search/run/WorkerGate.h"

#include <algorithm>

namespace trovex::run {

WorkerGate::WorkerGate(int workers, bool adapt)
    : workers_(std::max(workers, 0)), active_(adapt ? std::min(workers_, kFirstActive) : workers_),
      settled_(!adapt || active_ >= workers_)
{
}

void WorkerGate::WaitTurn(std::unique_lock<std::mutex>& guard, int index,
                          const match::StopToken& stop)
{
    parked_.wait(guard, [&] { return MayRun(index) || stop.Stopped(); });
}

void WorkerGate::Done(size_t files, Clock::time_point now)
{
    if (settled_)
        return;
    if (span_start_ == Clock::time_point{}) {
        span_start_ = now;  // the first span starts at the first report; its files came before
        return;
    }
    span_files_ += files;
    if (span_files_ < kSpanFiles)
        return;
    const double seconds = std::chrono::duration<double>(now - span_start_).count();
    const double rate = seconds > 0 ? static_cast<double>(span_files_) / seconds : 0;
    span_files_ = 0;
    span_start_ = now;
    Step(rate);
}

void WorkerGate::LetAllIn()
{
    active_ = workers_;
    settled_ = true;
    parked_.notify_all();
}

void WorkerGate::Step(double rate)
{
    if (last_rate_ > 0 && rate < last_rate_ * (1 + kGain)) {
        // The last workers let in did not pay: back to the count before them, where it stays.
        // The ones parked again finish the batch they hold first.
        active_ = last_active_;
        settled_ = true;
        return;
    }
    last_active_ = active_;
    last_rate_ = rate;
    // Half again as many, so that a large machine is reached in a few spans.
    active_ = std::min(workers_, active_ + std::max(1, active_ / 2));
    settled_ = active_ == last_active_;
    parked_.notify_all();
}

}  // namespace trovex::run
