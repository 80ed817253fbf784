#include "search/run/SearchThread.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "platform/appkit/BLooper.h"
#include "platform/appkit/BMessage.h"
#include "search/match/AsciiCase.h"
#include "search/run/OrderedDelivery.h"
#include "search/run/SearchCounters.h"
#include "search/run/SearchJob.h"
#include "search/run/SearchPool.h"
#include "search/run/SearchReport.h"
#include "search/run/SearchState.h"
#include "search/run/UsableProcessors.h"

using namespace trovex::match;
using namespace trovex::walk;
using namespace trovex::run;

BLooper* search_halt_target = nullptr;
SearchReport* search_report = nullptr;

namespace {

// The running (or last) search thread; 0 when none is left to wait for. Guarded by thread_lock,
// which a stopper holds while it waits, so a second stopper returns only once the thread has
// ended. The search thread itself never takes it.
std::mutex thread_lock;
thread_id running_thread = 0;

// Numbers searches; written by Start_TVX, read by the search thread it starts and by the options
// window.
std::atomic<int64_t> search_number{0};

// The start directory as typed, for the report that it could not be opened: written by
// Start_TVX while no search thread runs, read by the search thread.
std::string start_text;

// How the latest search stands (a SearchProgress::Phase), when it started and ended (steady-clock
// nanoseconds) and how many rows the match list could hold for it. Written by Start_TVX before
// the thread starts and by the search thread at its end, the phase last (release), so a reader
// that sees a final phase (acquire) sees the final counts and end time.
std::atomic<int> search_phase{static_cast<int>(SearchProgress::Phase::kIdle)};
std::atomic<int64_t> started_ns{0};
std::atomic<int64_t> ended_ns{0};
std::atomic<int64_t> row_limit{0};

// The running (or last) search. Replaced by Start_TVX once no search thread runs; read by the
// search thread it starts.
std::unique_ptr<SearchJob> current_job;

// Workers besides the search thread; below 0 for one fewer than the processors it may use.
// Written while no search runs; read by the search thread when it starts.
std::atomic<int> worker_setting{-1};

// Bytes the workers may hold ahead of the search thread; 0 for the default. Written while no
// search runs.
std::atomic<size_t> ahead_cap_setting{0};

// How many folders may keep a descriptor open at once: a part of the open-file limit, so deep
// trees and the files being read never run out of descriptors.
int folder_descriptor_budget()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 256;
    return static_cast<int>(std::min<rlim_t>(256, limit.rlim_cur / 4));
}

int worker_count()
{
    const int setting = worker_setting.load();
    if (setting >= 0)
        return setting;
    // The processors this process may run on (its affinity mask, its cgroup's quota), not the
    // machine's: one of them is the search thread's.
    return std::max(usable_processor_count() - 1, 0);
}

// The limits of a search started now, from the settings and the open-file limit.
SearchJob::Limits search_limits()
{
    SearchJob::Limits limits;
    limits.workers = worker_count();
    limits.folder_descriptors = folder_descriptor_budget();
    if (ahead_cap_setting.load() > 0)
        limits.ahead_cap = ahead_cap_setting.load();
    return limits;
}

int64_t now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Records how the search ended and tells the options window.
void post_halt(int64_t number, bool opened, bool truncated)
{
    SearchProgress::Phase phase = SearchProgress::Phase::kDone;
    if (!opened) {
        phase = SearchProgress::Phase::kNoFolder;
        search_counters.SetFolder(start_text.c_str());
    } else if (truncated) {
        phase = SearchProgress::Phase::kTruncated;
    } else if (!search_in_progress_flag) {
        phase = SearchProgress::Phase::kCancelled;
    }
    ended_ns = now_ns();
    search_phase.store(static_cast<int>(phase), std::memory_order_release);

    BMessage halt(kMsgSearchHalted);
    halt.AddInt64("search", number);
    halt.AddBool("truncated", truncated);
    if (!opened) {
        halt.AddString("unopened folder", start_text.c_str());
    }
    if (search_halt_target != nullptr)
        search_halt_target->PostMessage(&halt);
}

}  // namespace

void adjust_search_string_case()
{
    // A regular expression is compiled as typed: its case folding is the engine's, and lowering
    // would change what its escapes and classes mean (\D, \W, [A-Z]).
    if (!htvx_ignore_case_flag || htvx_regex_flag || search_string == nullptr)
        return;
    ascii_case::LowerInPlace(search_string);
}

void stop_search_and_wait()
{
    std::lock_guard<std::mutex> guard(thread_lock);
    if (running_thread <= 0)
        return;
    search_in_progress_flag = false;
    status_t ignored;
    wait_for_thread(running_thread, &ignored);
    running_thread = 0;
}

int64_t current_search_number()
{
    return search_number.load();
}

int64_t files_searched()
{
    return search_counters.files_searched.load(std::memory_order_relaxed);
}

SearchProgress search_progress()
{
    SearchProgress progress;
    // A search that starts meanwhile resets the counts; the copy is retaken so that it does not
    // mix two searches.
    for (int attempt = 0; attempt < 3; ++attempt) {
        progress.search = search_number.load();
        progress.phase =
            static_cast<SearchProgress::Phase>(search_phase.load(std::memory_order_acquire));
        progress.files_searched = search_counters.files_searched.load(std::memory_order_relaxed);
        progress.hits = search_counters.hits.load(std::memory_order_relaxed);
        progress.files_with_hits = search_counters.files_with_hits.load(std::memory_order_relaxed);
        progress.unreadable = search_counters.unreadable.load(std::memory_order_relaxed);
        progress.skipped = search_counters.skipped.load(std::memory_order_relaxed);
        progress.too_complex = search_counters.too_complex.load(std::memory_order_relaxed);
        progress.folder = search_counters.Folder();
        progress.start = search_counters.Start();
        progress.row_limit = row_limit.load();
        const int64_t start = started_ns.load();
        const int64_t end =
            progress.phase == SearchProgress::Phase::kRunning ? now_ns() : ended_ns.load();
        progress.seconds =
            progress.phase == SearchProgress::Phase::kIdle ? 0.0 : (end - start) / 1e9;
        if (progress.search == search_number.load())
            break;
    }
    return progress;
}

void set_search_workers(int workers)
{
    worker_setting = std::max(workers, -1);
}

void set_search_ahead_cap(size_t bytes)
{
    ahead_cap_setting = bytes;
}

bool Start_TVX(const char* directory)
{
    if (!search_buffers_ready() || search_report == nullptr)
        return false;
    // An earlier search, told to stop by "Cancel", may still be finishing: it must be gone before
    // its settings are replaced and the lists are emptied.
    stop_search_and_wait();

    adjust_search_string_case();
    TVX_start_path = directory;
    const char* start = TVX_start_path.Path();
    current_job = SearchJob::FromWindowState(start != nullptr ? start : "", *search_report,
                                             search_counters, search_limits());
    if (!current_job)
        return false;
    search_report->Clear();  // rows leave the list before their entries are freed
    start_text = directory != nullptr ? directory : "";
    search_counters.Reset();
    search_counters.SetStart(TVX_start_path.Path() != nullptr ? TVX_start_path.Path() : "");
    row_limit = search_report->Capacity();
    started_ns = now_ns();
    search_phase = static_cast<int>(SearchProgress::Phase::kRunning);
    ++search_number;
    search_in_progress_flag = true;

    thread_id thread =
        spawn_thread(search_thread, "Trovex Search Thread", B_NORMAL_PRIORITY, nullptr);
    if (thread < 0) {
        search_in_progress_flag = false;  // nothing runs, and no 'halt' will come
        ended_ns = now_ns();
        search_phase = static_cast<int>(SearchProgress::Phase::kCancelled);
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(thread_lock);
        running_thread = thread;
    }
    resume_thread(thread);
    return true;
}

int32 search_thread(void*)
{
    const int64_t number = search_number.load();
    const SearchJob& job = *current_job;

    // The tree, the pool and the delivery are freed once 'halt' is posted: what they give back
    // (listings, read buffers, hit blocks) took some milliseconds, and no one waits for it but
    // the next Start_TVX, which waits for this thread's end anyway.
    SearchPool pool(job);
    std::unique_ptr<WalkFolder> root = pool.Begin();
    const bool opened = root != nullptr;
    bool truncated = false;
    std::unique_ptr<OrderedDelivery> delivery;
    if (opened) {
        pool.Start();
        delivery = std::make_unique<OrderedDelivery>(pool, job);
        truncated = delivery->Run(root.get());
        job.report().Done();
    }
    // 'halt' follows the workers' end; no worker may touch the tree once it is freed.
    pool.Finish();
    post_halt(number, opened, truncated);
    return 0;
}
