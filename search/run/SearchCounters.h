#pragma once
// The running counts of one search, owned by its SearchRun. The search thread counts; the result
// window's status line reads them a few times a second through search_progress() (SearchThread.h).
//
// Threads: set up before the run's thread starts; from then on the search thread and its workers
// write them, and anyone reads them. Each count is atomic on its own and
// orders nothing; `folder` is guarded by `folder_lock`.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace trovex::run {

// The workers count too: files searched, unreadable and skipped entries.
struct SearchCounters {
    std::atomic<int64_t> files_searched{0};  // regular files opened and read
    std::atomic<int64_t> hits{0};
    std::atomic<int64_t> files_with_hits{0};
    std::atomic<int64_t> unreadable{0};
    // Entries left out as hidden, ignored or binary (only when the job skips them), counted as
    // the rows pass them.
    std::atomic<int64_t> skipped{0};
    // Lines a regular expression gave up on at the engine's limits, summed from every searcher
    // file by file.
    std::atomic<int64_t> too_complex{0};
    // The search read through the index: set before the walk begins.
    std::atomic<bool> indexed{false};
    // Besides, the walk took its listings from the index's record of the tree: set before the walk.
    std::atomic<bool> replayed{false};

    // The folder being searched.
    mutable std::mutex folder_lock;
    std::string folder;  // guarded by folder_lock
    std::string start;   // guarded by folder_lock: the start folder as the walk names it

    void Reset();
    void SetFolder(const char* path);
    std::string Folder() const;
    void SetStart(const char* path);
    std::string Start() const;
};

}  // namespace trovex::run
