#pragma once
// The workers of one parallel search, and the schedule and bounds of their work: they list
// folders and run file tasks (FileTask) ahead of the search thread, which hands the results on in
// the walk's order (OrderedDelivery, through the calls marked for it below). Tasks wait in one
// stack; a listed folder pushes its files above its subfolders, the first entry on top, so the
// workers stay close to where the search thread is. The bytes held ahead of the search thread
// (listings and hits not yet handed on) are capped (LookAhead): past the cap workers wait, and
// the search thread runs whatever it reaches that no one has started, so it never waits on the
// cap itself. How many workers take tasks is measured as they go (WorkerGate).
//
// Threads: the constructor, Begin, Start, the delivery's calls and the destructor run on the
// search thread; workers run WorkerLoop; Stop and HeldAhead on any thread. Members say what
// guards them.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "search/run/FileTask.h"
#include "search/run/PoolSync.h"
#include "search/run/SearchJob.h"
#include "search/run/SearchServices.h"
#include "search/run/ThreadStarter.h"
#include "search/run/WorkerGate.h"
#include "search/walk/FolderOpener.h"
#include "search/walk/HitBlocks.h"
#include "search/walk/HitPacker.h"
#include "search/walk/ThreadFiles.h"
#include "search/walk/TreeWalker.h"
#include "search/walk/WalkFolder.h"

namespace trovex::match {
class FileSearcher;
}

namespace trovex::run {

class SearchPool {
  public:
    // Reads everything it needs of the search from `job`, which outlives it; starts its workers
    // and frees its spare hit blocks through `services`.
    explicit SearchPool(const SearchJob& job, const SearchServices& services = {});
    ~SearchPool();  // stops and joins the workers
    SearchPool(const SearchPool&) = delete;
    SearchPool& operator=(const SearchPool&) = delete;

    // Opens and lists the job's start folder on the calling thread and pushes its tasks. Null
    // when it cannot be opened.
    std::unique_ptr<walk::WalkFolder> Begin();
    // Starts the workers. False when none could be started (the search thread then does all).
    bool Start();

    // Stops and joins the workers and lets go of what only the task stack still held. Search
    // thread; the folders the search thread owns may be freed afterwards. What the workers held
    // in memory (their searchers, the hit blocks) is given back only by the destructor, which
    // may therefore follow the search's end.
    void Finish();
    // Stops the job's stop token and wakes everyone who waits in the pool. Any thread.
    void Stop();
    bool Running() const { return sync_.Running(); }
    // The bytes of listings and hits held ahead of the rows now. Any thread.
    size_t HeldAhead() const { return sync_.ahead.Held(); }

    // The delivery's calls (search thread). An item it claims is its own to run; every other
    // item it only waits for.
    using Clock = std::chrono::steady_clock;
    // Longest wait between looks at the cancel flag, and between showings of a live file's hits.
    static constexpr auto kPollInterval = std::chrono::milliseconds(5);
    // Takes `item` for the search thread if no one has started it. True when taken.
    static bool Claim(walk::WalkItem& item);
    // Lists a claimed folder here and pushes its tasks.
    void ListHere(walk::WalkItem& item) { ListFolder(item, search_folders_); }
    // Searches a claimed file here into `sink`, reading through `hook`, and marks it done. True
    // when it holds an occurrence.
    bool SearchHere(walk::WalkItem& item, match::HitSink& sink, walk::ReadHook* hook);
    // While `awaited` is being searched, searches ahead of their turn the files of its folder
    // below index `*next` and after it that no one has started, from the back, as long as they
    // are regular files of at most `max_bytes`, the search runs and the look-ahead has room.
    // Their hits are kept as a worker's are. `*next` ends at the last entry looked at.
    void SearchAhead(const walk::WalkItem& awaited, size_t* next, size_t max_bytes);
    // Lets `item` go unsearched: marks it done if no one has started it, or else waits until its
    // task is over (its folder may go only once no worker uses it).
    void Drop(walk::WalkItem& item);
    // Waits until `item` is done, until its live hits are worth taking, until `deadline`, or
    // until `still_going` (asked at every poll, without the pool lock) says false. Its worker
    // scans on whatever the cap meanwhile. True when done.
    bool AwaitDone(const walk::WalkItem& item, Clock::time_point deadline,
                   const std::function<bool()>& still_going);
    // Waits until a running task is over, even after a stop.
    void WaitOut(const walk::WalkItem& item);
    // The file in turn shows while it is searched: its worker hands its hits over as they come.
    void GoLive(walk::WalkItem& item);
    // Moves the hits `item`'s worker has handed over so far to the end of `hits`.
    void TakeLiveHits(walk::WalkItem& item, walk::FileHits* hits);
    // `bytes` and `rows` held ahead were handed on or dropped, and the report can take
    // `row_room` more rows (below 0: any number). Wakes the workers that wait for room or rows
    // once there is enough.
    void HandedOn(size_t bytes, int64_t rows, int64_t row_room);
    // The report can take `room` more rows (below 0: any number).
    void SetRowRoom(int64_t room);
    // Frees a folder the search thread has finished with, or leaves it to the worker that pops
    // its last stacked item.
    void Retire(std::unique_ptr<walk::WalkFolder> folder);

  private:
    // How many file tasks a worker takes from the stack at once.
    static constexpr size_t kTasksPerTake = 8;
    // The tasks a worker took at once: items[next..count) are marked kRunning, not started yet.
    struct Batch {
        walk::WalkItem* items[kTasksPerTake];
        size_t count = 0;
        size_t next = 0;
    };
    // What one worker keeps for its whole life.
    struct Worker;

    void WorkerLoop();
    // Waits for tasks and takes a batch of them. False when the search stopped. Pool lock held.
    bool TakeBatch(std::unique_lock<std::mutex>& guard, Batch* batch);
    // Runs the tasks of `batch` on `worker`. Without the pool lock.
    void RunBatch(Worker& worker, Batch* batch);
    // Puts the tasks of `batch` not started yet back on the stack as pending. Pool lock held.
    void GiveBack(Batch* batch);
    // Lists `item`'s folder and pushes its tasks. Run by whoever took the task, through that
    // thread's `folders`.
    void ListFolder(walk::WalkItem& item, walk::FolderOpener& folders);
    void PushTasks(walk::WalkFolder* folder);
    // Whether `item` is a regular file of at most `max_bytes`, looked at through the search
    // thread's folders.
    bool IsSmallFile(const walk::WalkItem& item, size_t max_bytes);
    // The folder descriptors each thread may keep: the budget shared by the workers and the
    // search thread, but never fewer than a few.
    int FoldersPerThread() const;
    // The record that stands in for the listings of `job`'s walk through `indexed`, or null.
    static const walk::ListingSource* ReplayFor(const SearchJob& job,
                                                index::IndexedSearch* indexed);
    // How many workers to start: each should have a good many candidate files to read when the
    // walk is replayed, or starting it costs more than it saves.
    static int WorkersFor(const SearchJob& job, const index::IndexedSearch* indexed,
                          const walk::ListingSource* replay);

    const SearchJob& job_;
    ThreadStarter& starter_;
    // Where the hits of files scanned ahead wait for the search thread. Outlives every folder.
    walk::HitBlocks blocks_;
    PoolSync sync_;  // the pool lock guards the stack, the idle count and the gate
    walk::TreeWalker walker_;
    // The index's view of this search, or null when it reads every file: asked for when the pool
    // is made, before the walk; read by every task after.
    const std::unique_ptr<index::IndexedSearch> indexed_;
    // The index's record in place of the folders' listings, or null when they are read.
    const walk::ListingSource* const replay_;
    // The workers started: the job's, or fewer where the index leaves only a few files to read.
    const int worker_count_;
    const FileTask::Search tasks_;  // what every file task reads
    // How the workers hold their descriptors (ThreadFiles.h), read once per search.
    const walk::ReaderMode reader_mode_;

    // The search thread's own: its folders, its searcher (null when memory is short: the files
    // it searches then yield no hit) and the packer of the files it searches ahead.
    walk::FolderOpener search_folders_;
    std::unique_ptr<match::FileSearcher> search_searcher_;
    walk::HitPacker search_packer_;

    std::vector<walk::WalkItem*> stack_;  // pool lock
    int idle_workers_ = 0;                // workers waiting for a task (pool lock)
    WorkerGate gate_;                     // how many workers take tasks (pool lock)

    std::vector<std::unique_ptr<ThreadStarter::Thread>> workers_;  // search thread only
    // The searchers of the workers that have ended (pool lock), freed with the pool.
    std::vector<std::unique_ptr<match::FileSearcher>> spent_searchers_;
};

}  // namespace trovex::run
