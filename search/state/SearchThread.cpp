#include "search/state/SearchThread.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "platform/memory/Discard.h"
#include "search/index/IndexService.h"
#include "search/match/AsciiCase.h"
#include "search/run/SearchDefaults.h"
#include "search/run/SearchJob.h"
#include "search/run/SearchReport.h"
#include "search/run/SearchRun.h"
#include "search/state/KitThreads.h"
#include "search/state/SearchState.h"

using namespace trovex::match;
using namespace trovex::walk;
using namespace trovex::run;

SearchReport* search_report = nullptr;
SearchEndHandler search_end_handler = nullptr;

namespace {

// The run started last and not waited for yet; null when none is left to wait for. Guarded by
// thread_lock, which a stopper holds while it waits, so a second stopper returns only once the
// thread has ended. The search thread itself never takes it.
std::mutex thread_lock;
std::shared_ptr<SearchRun> unwaited_run;

// The latest run, whose progress the window asks for from any thread; kept after its end until
// the next one replaces it. Guarded by latest_lock.
std::mutex latest_lock;
std::shared_ptr<SearchRun> latest_run;

// Numbers searches; written by Start_TVX, read by anyone.
std::atomic<int64_t> search_number{0};

std::shared_ptr<SearchRun> latest()
{
    std::lock_guard<std::mutex> guard(latest_lock);
    return latest_run;
}

// Workers besides the search thread; below 0 for the default count, let in as they help
// (SearchDefaults.h). Written while no search runs; read by the search thread when it starts.
std::atomic<int> worker_setting{-1};

// Bytes the workers may hold ahead of the search thread; 0 for the default. Written while no
// search runs.
std::atomic<size_t> ahead_cap_setting{0};

// On unless TROVEX_INDEX=0 turns it off, which keeps the service itself off whatever is set here.
bool index_asked_for()
{
    const char* asked = getenv("TROVEX_INDEX");
    return asked == nullptr || strcmp(asked, "0") != 0;
}
// Whether searches read through the index and build it. Written while no search runs.
std::atomic<bool> index_setting{index_asked_for()};

// The limits of a search started now, from the settings and the open-file limit.
SearchJob::Limits search_limits()
{
    return search_limits_for(worker_setting.load(), ahead_cap_setting.load());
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
    if (!unwaited_run)
        return;
    search_in_progress_flag = false;
    unwaited_run->Wait();
    unwaited_run.reset();
}

int64_t current_search_number()
{
    return search_number.load();
}

int64_t files_searched()
{
    const std::shared_ptr<SearchRun> run = latest();
    return run ? run->counters().files_searched.load(std::memory_order_relaxed) : 0;
}

SearchProgress search_progress()
{
    const std::shared_ptr<SearchRun> run = latest();
    return run ? run->Progress() : SearchProgress();
}

void set_search_workers(int workers)
{
    worker_setting = std::max(workers, -1);
}

void set_search_ahead_cap(size_t bytes)
{
    ahead_cap_setting = bytes;
}

void set_search_index(bool on)
{
    index_setting = on;
}

void preload_search_index(const std::string& folder, bool skip_filtered)
{
    if (index_setting.load() && !folder.empty())
        trovex::index::IndexService::Shared().Preload(folder, skip_filtered);
}

namespace {

// What the program gives every search: the kit's threads, and its background thread for the hit
// blocks left spare at the end.
SearchServices program_services()
{
    SearchServices services;
    services.threads = &KitThreads::Instance();
    services.free_later = [](std::function<void()> release) { DiscardLater(std::move(release)); };
    return services;
}

// A run for the next search, ending through the window's handler; null when memory is short.
std::shared_ptr<SearchRun> new_run(const char* directory)
{
    try {
        return std::make_shared<SearchRun>(
            search_number.load() + 1, directory != nullptr ? directory : "",
            SearchRun::EndCallback(search_end_handler), program_services());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

bool Start_TVX(const char* directory)
{
    if (!search_buffers_ready() || search_report == nullptr)
        return false;
    // An earlier search, told to stop by "Cancel", may still be finishing: it must be gone before
    // its settings are replaced and the lists are emptied.
    stop_search_and_wait();

    adjust_search_string_case();
    TVX_start_path = directory;
    const char* start = TVX_start_path.Path() != nullptr ? TVX_start_path.Path() : "";
    std::shared_ptr<SearchRun> run = new_run(directory);
    if (!run)
        return false;
    std::unique_ptr<SearchJob> job =
        SearchJob::FromWindowState(start, *search_report, run->counters(), search_limits());
    if (!job)
        return false;
    if (index_setting.load()) {
        try {
            job->UseIndex(&trovex::index::IndexService::Shared(), SearchJob::WindowIndexPlan());
        } catch (const std::bad_alloc&) {
            // Short of memory: this search scans.
        }
    }
    search_report->Clear();  // rows leave the list before their entries are freed
    run->counters().SetStart(start);
    {
        std::lock_guard<std::mutex> guard(latest_lock);
        latest_run = run;
    }
    ++search_number;
    search_in_progress_flag = true;
    if (!run->Start(std::move(job), search_report->Capacity(), search_thread)) {
        search_in_progress_flag = false;  // nothing runs, and no 'halt' will come
        return false;
    }
    std::lock_guard<std::mutex> guard(thread_lock);
    unwaited_run = std::move(run);
    return true;
}

int32 search_thread(void* run)
{
    static_cast<SearchRun*>(run)->RunHere();
    return 0;
}
