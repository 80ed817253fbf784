#include "search/SearchThread.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/BLooper.h"
#include "platform/BMessage.h"
#include "search/AsciiCase.h"
#include "search/OrderedDelivery.h"
#include "search/Scanner.h"
#include "search/SearchCounters.h"
#include "search/SearchPool.h"
#include "search/SearchReport.h"
#include "search/SearchState.h"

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

// Set by the search thread, before its 'halt', when its start folder could not be opened;
// cleared by Start_TVX. Read by anyone.
std::atomic<bool> start_unopened{false};

// How the latest search stands (a SearchProgress::Phase), when it started and ended (steady-clock
// nanoseconds) and how many rows the match list could hold for it. Written by Start_TVX before
// the thread starts and by the search thread at its end, the phase last (release), so a reader
// that sees a final phase (acquire) sees the final counts and end time.
std::atomic<int> search_phase{static_cast<int>(SearchProgress::Phase::kIdle)};
std::atomic<int64_t> started_ns{0};
std::atomic<int64_t> ended_ns{0};
std::atomic<int64_t> row_limit{0};

// Workers besides the search thread; below 0 for one fewer than the processor has cores.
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
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(cores - 1, 0);
}

// Counts the hit rows and the files with hits that it passes on, for the status line.
class CountingReport : public SearchReport {
  public:
    explicit CountingReport(SearchReport& report) : report_(report) {}
    bool BeginFile(const char* path, bool live) override { return report_.BeginFile(path, live); }
    bool AddHit(int64_t line_number, std::string_view text, size_t mark_offset,
                size_t mark_length) override
    {
        if (!report_.AddHit(line_number, text, mark_offset, mark_length))
            return false;
        search_counters.hits.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    void EndFile(bool keep) override
    {
        if (keep)
            search_counters.files_with_hits.fetch_add(1, std::memory_order_relaxed);
        report_.EndFile(keep);
    }
    void Flush() override { report_.Flush(); }
    void Done() override { report_.Done(); }
    bool Full() const override { return report_.Full(); }
    int64_t Capacity() const override { return report_.Capacity(); }
    int64_t RowsLeft() const override { return report_.RowsLeft(); }

  private:
    SearchReport& report_;
};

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
        start_unopened = true;
        halt.AddString("unopened folder", start_text.c_str());
    }
    if (search_halt_target != nullptr)
        search_halt_target->PostMessage(&halt);
}

}  // namespace

void adjust_search_string_case()
{
    if (!htvx_ignore_case_flag || search_string == nullptr)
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
    return scanned_file_count();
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
        progress.files_searched = scanned_file_count();
        progress.hits = search_counters.hits.load(std::memory_order_relaxed);
        progress.files_with_hits = search_counters.files_with_hits.load(std::memory_order_relaxed);
        progress.unreadable = search_counters.unreadable.load(std::memory_order_relaxed);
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
    take_search_settings();
    search_report->Clear();  // rows leave the list before their entries are freed
    TVX_start_path = directory;
    start_text = directory != nullptr ? directory : "";
    start_unopened = false;
    reset_scanned_file_count();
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

bool start_folder_unopened()
{
    return start_unopened.load();
}

int32 search_thread(void*)
{
    const int64_t number = search_number.load();

    SearchPool::Options options;
    options.needle = search_settings.needle;
    options.ignore_case = search_settings.ignore_case;
    options.subdirectories = search_settings.subdirectories;
    options.workers = worker_count();
    options.folder_descriptors = folder_descriptor_budget();
    if (ahead_cap_setting.load() > 0)
        options.ahead_cap = ahead_cap_setting.load();
    options.cancel_flag = &search_in_progress_flag;

    // The tree, the pool and the delivery are freed once 'halt' is posted: what they give back
    // (listings, read buffers, hit blocks) took some milliseconds, and no one waits for it but
    // the next Start_TVX, which waits for this thread's end anyway.
    SearchPool pool(options);
    const char* start = TVX_start_path.Path();
    std::unique_ptr<WalkFolder> root = start != nullptr ? pool.Begin(start) : nullptr;
    const bool opened = root != nullptr;
    bool truncated = false;
    std::unique_ptr<OrderedDelivery> delivery;
    CountingReport report(*search_report);
    if (opened) {
        pool.Start();
        delivery = std::make_unique<OrderedDelivery>(pool, report, &search_counters);
        truncated = delivery->Run(root.get());
        report.Done();
    }
    // 'halt' follows the workers' end; no worker may touch the tree once it is freed.
    pool.Finish();
    post_halt(number, opened, truncated);
    return 0;
}
