#pragma once
// The index of the tree last searched, for the whole program: built in the background at low
// priority once a search of a folder ends (not cancelled), within a memory cap, watched for
// changes, saved to and read back from the cache on disk. A search asks it, before its walk, for
// an IndexedSearch; without one (no index yet, a tree on a file system that sends no events, the
// index turned off) it scans as ever.
//
// Threads: any thread may call it; its state is guarded by its own mutex. The build runs on a
// thread of its own, niced and in the idle scheduling class.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "search/index/CacheCheck.h"
#include "search/index/IndexedSearch.h"
#include "search/index/QueryPlan.h"
#include "search/index/TreeIndex.h"
#include "search/index/TreeWatcher.h"

namespace trovex::index {

struct IndexSettings {
    bool enabled = true;
    uint64_t memory_cap = uint64_t{1024} << 20;
    std::string cache_folder;  // empty: no cache on disk

    // From TROVEX_INDEX (0 turns it off) and TROVEX_INDEX_MB (the memory cap), and the cache
    // folder (default_cache_folder).
    static IndexSettings FromEnvironment();
};

class IndexService {
  public:
    explicit IndexService(IndexSettings settings);
    ~IndexService();
    IndexService(const IndexService&) = delete;
    IndexService& operator=(const IndexService&) = delete;

    // The program's own, made from the environment on first use.
    static IndexService& Shared();

    // Before a search of `start_path`: reads the pending changes and gives the index's view for
    // `plan`, or null when the search is to scan. Loads the cache when no index is in memory.
    std::unique_ptr<IndexedSearch> Prepare(const std::string& start_path, bool skip_filtered,
                                           const QueryPlan& plan);
    // After a search of `start_path` ended not cancelled: builds its index in the background
    // unless one is in memory and nothing it holds may have changed.
    void SearchEnded(const std::string& start_path, bool skip_filtered);
    // At the program's start: reads the cached index of `start_path` in the background, watches
    // it and looks at every file, so that the first search of it is as quick as a repeated one.
    // Nothing is done when the index is off, or an index is in memory, built or read already.
    void Preload(const std::string& start_path, bool skip_filtered);
    // Waits until no build or preload is under way.
    void WaitIdle();

    // Figures of the index in memory (0 when none).
    uint64_t index_bytes() const;
    double last_build_seconds() const;
    // A test hook: the index in memory answers without a look at each file's identity (it was
    // built here, or read back from the cache and checked whole since).
    bool trusted() const;
    // A test hook: the watch limit of the next build's watcher.
    void set_watch_limit(size_t limit);
    // A test hook: the current watcher takes its queue as overflowed.
    void simulate_overflow();

  private:
    struct Current;

    void Build(std::string root, bool skip_filtered);
    // Reads the cached index of `root`, watching its folders meanwhile, then looks at each of
    // them: when all are as it holds them, its files are checked as searches replay its walk.
    // Null when the cache holds no sound index of it. Touches no member but the settings.
    std::unique_ptr<Current> ReadCachedAndWatch(const std::string& root, bool skip_filtered,
                                                size_t watch_limit) const;
    // The preload's thread, around ReadCached.
    void LoadCached(std::string root, bool skip_filtered, size_t watch_limit);
    // Reads the cached index of `root`, publishes it as the one in memory (when none is yet),
    // then looks at every file and, all alike and the watch quiet, has it trusted.
    void ReadCached(const std::string& root, bool skip_filtered, size_t watch_limit);
    void StopBuild();

    const IndexSettings settings_;
    mutable std::mutex lock_;
    std::condition_variable idle_;
    std::unique_ptr<Current> current_;  // lock_
    bool building_ = false;             // lock_
    bool loading_ = false;              // lock_: a preload is reading the cache
    bool preloading_ = false;           // lock_: a preload's thread runs
    double build_seconds_ = 0;          // lock_
    size_t watch_limit_ = static_cast<size_t>(-1);
    std::atomic<bool> running_{true};
    std::atomic<bool> search_began_{false};  // a search was prepared: a preload's look gives way
    std::thread builder_;
    std::thread preloader_;
};

}  // namespace trovex::index
