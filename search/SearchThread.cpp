#include "search/SearchThread.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/BDirectory.h"
#include "platform/BEntry.h"
#include "platform/BLooper.h"
#include "platform/BMessage.h"
#include "platform/BPath.h"
#include "results/HListWindow.h"
#include "results/MatchList.h"
#include "search/AsciiCase.h"
#include "search/FileScope.h"
#include "search/Scanner.h"
#include "search/SearchCounters.h"
#include "search/SearchState.h"

BLooper* search_halt_target = nullptr;

namespace {

// The running (or last) search thread; 0 when none is left to wait for. Guarded by thread_lock,
// which a stopper holds while it waits, so a second stopper returns only once the thread has
// ended. The search thread itself never takes it.
std::mutex thread_lock;
thread_id running_thread = 0;

// Numbers searches; written by Start_TVX, read by the search thread it starts and by the options
// window.
std::atomic<int64_t> search_number{0};

// Set by the search thread when the match list filled up; read when it posts its 'halt'.
// Search thread only.
bool search_truncated = false;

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

int64_t now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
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
        progress.phase = static_cast<SearchProgress::Phase>(search_phase.load(std::memory_order_acquire));
        progress.files_searched = scanned_file_count();
        progress.hits = search_counters.hits.load(std::memory_order_relaxed);
        progress.files_with_hits = search_counters.files_with_hits.load(std::memory_order_relaxed);
        progress.unreadable = search_counters.unreadable.load(std::memory_order_relaxed);
        progress.folder = search_counters.Folder();
        progress.row_limit = row_limit.load();
        const int64_t start = started_ns.load();
        const int64_t end = progress.phase == SearchProgress::Phase::kRunning ? now_ns() : ended_ns.load();
        progress.seconds = progress.phase == SearchProgress::Phase::kIdle ? 0.0 : (end - start) / 1e9;
        if (progress.search == search_number.load())
            break;
    }
    return progress;
}

bool Start_TVX(const char* directory)
{
    if (!search_buffers_ready() || listwindow == nullptr)
        return false;
    // An earlier search, told to stop by "Cancel", may still be finishing: it must be gone before
    // its settings are replaced and the lists are emptied.
    stop_search_and_wait();

    adjust_search_string_case();
    take_search_settings();
    listwindow->EmptyList();  // rows leave the list before their entries are freed
    delete_list();
    TVX_start_path = directory;
    start_text = directory != nullptr ? directory : "";
    start_unopened = false;
    reset_scanned_file_count();
    search_counters.Reset();
    row_limit = match_list_limit();
    started_ns = now_ns();
    search_phase = static_cast<int>(SearchProgress::Phase::kRunning);
    ++search_number;
    search_in_progress_flag = true;

    thread_id thread = spawn_thread(search_thread, "Trovex Search Thread", B_NORMAL_PRIORITY,
                                    nullptr);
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
    search_truncated = false;
    const char* start = TVX_start_path.Path();
    const bool opened = start != nullptr && drill_through_directory(start);

    SearchProgress::Phase phase = SearchProgress::Phase::kDone;
    if (!opened) {
        phase = SearchProgress::Phase::kNoFolder;
        search_counters.SetFolder(start_text.c_str());
    } else if (search_truncated) {
        phase = SearchProgress::Phase::kTruncated;
    } else if (!search_in_progress_flag) {
        phase = SearchProgress::Phase::kCancelled;
    }
    ended_ns = now_ns();
    search_phase.store(static_cast<int>(phase), std::memory_order_release);

    BMessage halt(kMsgSearchHalted);
    halt.AddInt64("search", number);
    halt.AddBool("truncated", search_truncated);
    if (!opened) {
        start_unopened = true;
        halt.AddString("unopened folder", start_text.c_str());
    }
    if (search_halt_target != nullptr)
        search_halt_target->PostMessage(&halt);
    return 0;
}

namespace {

// Scans one file that passed the filter: its row shows while it is searched and goes again when
// it had no hit. False when the walk is to end (the match list is full).
bool search_one_file(const char* path, mode_t known_kind)
{
    size_t length = strlen(path);
    if (length >= kFilenameSize)
        return true;  // no buffer holds it; skipped
    memcpy(filename, path, length + 1);

    int position = listwindow->CountItems();
    if (!add_to_list(path, 0, true))
        return !match_list_full();
    BStringItem* file_row = &match_list[num_items_in_list - 1]->item;
    listwindow->AddItem(file_row);

    if (!Sleuthex(file_row, known_kind)) {
        listwindow->RemoveItem(position);  // the row goes before its entry is freed
        remove_last_list_item();
    } else {
        search_counters.files_with_hits.fetch_add(1, std::memory_order_relaxed);
    }
    return !match_list_full();
}

}  // namespace

bool drill_through_directory(const char* path)
{
    BDirectory directory(path);
    if (directory.InitCheck() != B_OK)
        return false;
    search_counters.SetFolder(path);
    BEntry entry;
    while (directory.GetNextEntry(&entry, false) == B_OK && search_in_progress_flag) {
        BPath entry_path;
        if (entry.GetPath(&entry_path) != B_OK || entry_path.Path() == nullptr)
            continue;  // an entry whose path cannot be had is skipped
        if (entry.IsDirectory() && search_settings.subdirectories) {
            if (!drill_through_directory(entry_path.Path()))
                search_counters.unreadable.fetch_add(1, std::memory_order_relaxed);
            if (search_truncated)
                return true;
            search_counters.SetFolder(path);
            continue;
        }
        if (!check_file_scope(entry_path.Path()))
            continue;
        // The listing's kind tells the scanner what it may open without looking at the node;
        // S_IFMT stands for every kind that is neither a file nor a link, which it never opens.
        const mode_t kind = entry.IsFile() ? S_IFREG : entry.IsSymLink() ? S_IFLNK : S_IFMT;
        if (!search_one_file(entry_path.Path(), kind)) {
            search_truncated = true;
            return true;
        }
    }
    return true;
}
