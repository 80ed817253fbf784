#pragma once
// One file's task: opens the file through the running thread's folders, searches it through the
// walk's scanner (which stacks the byte sources it needs) and keeps its hits for the search
// thread: packed into the hit blocks once the scan is over, or handed over as they come while the
// search thread shows the file live. A worker's task waits while the look-ahead cap is reached
// and its file is neither live nor awaited.
//
// Threads: a task is made, run and destroyed on one thread, a worker or the search thread; what
// it shares with the others goes through the pool's PoolSync.

#include <cstdint>
#include <functional>

#include "search/index/IndexedSearch.h"
#include "search/match/HitSink.h"
#include "search/run/PoolSync.h"
#include "search/walk/FileHits.h"
#include "search/walk/FolderOpener.h"
#include "search/walk/HitBlocks.h"
#include "search/walk/HitPacker.h"
#include "search/walk/Scanner.h"
#include "search/walk/TreeWalker.h"

namespace trovex::match {
class FileSearcher;
}

namespace trovex::run {

struct SearchCounters;

class FileTask : public match::HitSink, public walk::ReadHook {
  public:
    // What every file task of one search reads. Outlives them.
    struct Search {
        walk::TreeWalker& walker;
        SearchCounters& counters;
        PoolSync& sync;
        // The index's view of the search, or null when every file is read.
        const index::IndexedSearch* indexed = nullptr;
    };

    // Searches `item`'s file into `sink`, reading through `hook` if not null, and notes on the
    // item how its reading went. Nothing is found without a searcher, which memory may have been
    // too short for. A file the index knows holds no match, or knows a scan skips as binary, is
    // marked so without being opened. True when it holds an occurrence.
    static bool Scan(const Search& search, walk::WalkItem& item, walk::FolderOpener& folders,
                     match::FileSearcher* searcher, match::HitSink& sink, walk::ReadHook* hook);

    // Without `may_wait` the task never waits for room under the cap (the search thread runs it).
    // `before_wait`, if set, runs under the pool lock before the task waits for room: the worker
    // gives back the files it took after this one, so the search thread never waits for a file
    // no one will start.
    FileTask(const Search& search, walk::WalkItem& item, bool may_wait,
             std::function<void()> before_wait = {});
    // What the local buffers still hold leaves the look-ahead's count with them.
    ~FileTask() override;
    FileTask(const FileTask&) = delete;
    FileTask& operator=(const FileTask&) = delete;

    // Scans the file, keeps its hits (packed by `packer`) and marks the item done.
    void Run(walk::FolderOpener& folders, match::FileSearcher* searcher, walk::HitPacker& packer);

    void OnHit(const match::TextHit& hit) override;
    // The stamp rides with the hits, packed or handed over.
    void Opened(const source::FileStamp& stamp) override { local_.stamp = stamp; }
    // Hits found before the file went live are handed over at the next read at the latest.
    void BeforeRead() override;

  private:
    bool Live(std::memory_order order) const { return item_.live.load(order); }
    // Whether the task must wait for room before it goes on: a worker's, its file neither live
    // nor awaited.
    bool MayHaveToWait(std::memory_order order) const;
    // Hands over to a live file, waiting first until the search thread took what it had.
    void HandOverLive(std::unique_lock<std::mutex>& guard);
    // Waits until there is room ahead again, the file goes live, the search thread waits for
    // it, or the search stops. Pool lock held.
    void WaitForRoom(std::unique_lock<std::mutex>& guard);
    // The hits found since the last booking count as rows held ahead.
    void BookRows();
    // The scan is over: its hits are packed for the search thread, or handed over if the file
    // went live (or no block could be had).
    void Finish(walk::HitPacker& packer);
    // The hits not handed over yet go to the item. Pool lock held.
    void HandOver();

    const Search& search_;
    PoolSync& sync_;  // the search's
    walk::WalkItem& item_;
    const bool may_wait_;
    const std::function<void()> before_wait_;
    walk::FileHits local_;
    int64_t unbooked_rows_ = 0;
};

}  // namespace trovex::run
