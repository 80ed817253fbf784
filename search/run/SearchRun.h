#pragma once
// One search's life: its job, its counters, its pool and the thread that runs them, how far it
// has come (the phase) and its clock. Made for one search and kept while anyone still asks for
// its progress; a new search is a new run.
//
// Threads: Start, Cancel, Wait and the destructor on the thread that owns the run (never its own
// search thread); Progress, counters() and number() on any thread at any time. The run's thread
// writes the counters while it runs and the phase last (release), so a reader that sees a final
// phase (acquire) sees the final counts and end time. `pool_lock_` guards `pool_`; the rest is
// written before the thread starts or is atomic.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "search/run/SearchCounters.h"
#include "search/run/SearchProgress.h"
#include "search/run/SearchServices.h"
#include "search/run/ThreadStarter.h"

namespace trovex::run {

class SearchJob;
class SearchPool;

// Once a search of `job`'s tree has ended not cancelled: has the job's index service (if any)
// build that tree's index in the background. Never throws.
void index_after_search(const SearchJob& job);

// How a search ended, handed to the run's end callback on its thread.
struct SearchEnd {
    int64_t search = 0;           // the run's number
    bool truncated = false;       // the report filled up before the walk was through
    bool opened = true;           // false: the start folder could not be opened
    std::string unopened_folder;  // the start folder as typed, when it could not be opened
};

class SearchRun {
  public:
    // Called once on the run's thread when the search is over, after its workers have ended and
    // before what they held is freed. Must not throw.
    using EndCallback = std::function<void(const SearchEnd&)>;

    // `start_text` is the start folder as typed, for the report that it could not be opened. Its
    // threads are started, and its spare memory freed, through `services`.
    SearchRun(int64_t number, std::string start_text, EndCallback on_end,
              SearchServices services = {});
    ~SearchRun();  // cancels the search and waits for its end
    SearchRun(const SearchRun&) = delete;
    SearchRun& operator=(const SearchRun&) = delete;

    // Runs `job` on a thread of its own; `row_limit` is how many rows its report could hold.
    // The job must count into counters(). The thread calls `entry` with this run (which must
    // call RunHere), or RunHere itself when `entry` is null. False, having started nothing and
    // calling no callback, when no thread could be made. Once per run.
    bool Start(std::unique_ptr<SearchJob> job, int64_t row_limit,
               int32_t (*entry)(void*) = nullptr);
    // Stops the search at its next look at the pool (the job's own stop token stops it too).
    // Any thread; any number of times.
    void Cancel();
    // Returns once the run's thread has ended. Any thread but that one; any number of times.
    void Wait();

    SearchCounters& counters() { return counters_; }
    int64_t number() const { return number_; }
    // A copy of the counts and the phase, consistent within this run. Any thread.
    SearchProgress Progress() const;

    // The search itself, to its end and the end callback. On the run's thread, once.
    void RunHere();

  private:
    void End(bool opened, bool truncated);

    const int64_t number_;
    const std::string start_text_;
    const EndCallback on_end_;
    const SearchServices services_;
    SearchCounters counters_;
    std::unique_ptr<SearchJob> job_;  // set by Start before the thread starts
    std::atomic<int> phase_{static_cast<int>(SearchProgress::Phase::kIdle)};
    std::atomic<int64_t> started_ns_{0};
    std::atomic<int64_t> ended_ns_{0};
    std::atomic<int64_t> row_limit_{0};

    mutable std::mutex pool_lock_;
    SearchPool* pool_ = nullptr;  // the running pool, not owned (pool_lock_)
    bool cancelled_ = false;      // Cancel came (pool_lock_)

    std::mutex thread_lock_;  // held by a waiter, so a second one returns only after the end
    std::unique_ptr<ThreadStarter::Thread> thread_;  // thread_lock_; null once joined
};

}  // namespace trovex::run
