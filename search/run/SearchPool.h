#pragma once
// The workers of one parallel search, and the schedule and bounds of their work: they list
// folders and scan files (through the TreeWalker) ahead of the search thread, which hands the
// results on in the walk's order (OrderedDelivery, through the calls marked for it below). Tasks
// wait in one stack; a listed folder pushes its files above its subfolders, the first entry on top,
// so the workers stay close to where the search thread is. The bytes held ahead of the search
// thread (listings and hits not yet handed on) are capped: past the cap workers wait, and the
// search thread runs whatever it reaches that no one has started, so it never waits on the cap
// itself.
//
// Threads: the constructor, Begin, Start, the delivery's calls and the destructor run on the
// search thread; workers run WorkerLoop. Members say what guards them.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/support/OS.h"
#include "search/index/IndexedSearch.h"
#include "search/match/HitSink.h"
#include "search/run/LookAhead.h"
#include "search/run/SearchJob.h"
#include "search/run/WorkerGate.h"
#include "search/walk/FolderOpener.h"
#include "search/walk/HitBlocks.h"
#include "search/walk/ThreadFiles.h"
#include "search/walk/TreeWalker.h"
#include "search/walk/WalkFolder.h"

namespace trovex::match {
class FileSearcher;
}

namespace trovex::run {

class SearchPool {
  public:
    // Reads everything it needs of the search from `job`, which outlives it.
    explicit SearchPool(const SearchJob& job);
    ~SearchPool();  // stops and joins the workers
    SearchPool(const SearchPool&) = delete;
    SearchPool& operator=(const SearchPool&) = delete;

    // Opens and lists the job's start folder on the calling thread and pushes its tasks, having
    // asked the job's index, if any, for its view of this search first. Null when the folder
    // cannot be opened.
    std::unique_ptr<walk::WalkFolder> Begin();
    // Starts the workers. False when none could be started (the search thread then does all).
    bool Start();

    // Stops and joins the workers and lets go of what only the task stack still held. Search
    // thread; the folders the search thread owns may be freed afterwards. What the workers held
    // in memory (their searchers, the hit blocks) is given back only by the destructor, which
    // may therefore follow the search's 'halt'.
    void Finish();
    // Stops the job's stop token and wakes everyone who waits in the pool. Any thread.
    void Stop();
    bool Running() const { return !job_.stop().Stopped(); }
    // The bytes of listings and hits held ahead of the rows now. Any thread.
    size_t HeldAhead() const { return ahead_.Held(); }

    // The delivery's calls (search thread). An item it claims is its own to run; every other
    // item it only waits for.
    using Clock = std::chrono::steady_clock;
    // Longest wait between looks at the cancel flag, and between showings of a live file's hits.
    static constexpr auto kPollInterval = std::chrono::milliseconds(5);
    // Takes `item` for the search thread if no one has started it. True when taken.
    static bool Claim(walk::WalkItem& item);
    // Lists a claimed folder here and pushes its tasks.
    void ListClaimed(walk::WalkItem& item) { ListFolder(item, search_folders_); }
    // Scans a claimed file here into `sink` and marks it done. True when it holds an occurrence.
    bool ScanClaimed(walk::WalkItem& item, match::FileSearcher* searcher, match::HitSink& sink,
                     walk::ReadHook* hook);
    // Scans a claimed file ahead of its turn, its hits kept as a worker's are (`packer`'s).
    void ScanAhead(walk::WalkItem& item, match::FileSearcher* searcher,
                   walk::HitBlocks::Packer& packer)
    {
        RunScan(item, search_folders_, searcher, packer, false);
    }
    // Lets a claimed file go unscanned.
    void SkipClaimed(walk::WalkItem& item);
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
    // `bytes` and `rows` held ahead were handed on or dropped.
    void HandedOn(size_t bytes, int64_t rows)
    {
        TakeAhead(bytes);
        ahead_.TakeRows(rows);
    }
    // The report can take `room` more rows. Wakes the workers that wait for rows once the rows
    // held no longer fill it.
    void SetRowRoom(int64_t room);
    // Frees a folder the search thread has finished with, or leaves it to the worker that pops
    // its last stacked item.
    void Retire(std::unique_ptr<walk::WalkFolder> folder);
    bool OverCap() const { return ahead_.OverCap(); }
    // Where the hits of files scanned ahead are packed.
    walk::HitBlocks& blocks() { return blocks_; }
    // The folders the search thread opens files through (search thread only).
    walk::FolderOpener& search_folders() { return search_folders_; }

  private:
    class WorkerHits;

    static int32 WorkerEntry(void* pool);
    void WorkerLoop();

    // Lists `item`'s folder and pushes its tasks. Run by whoever took the task, through that
    // thread's `folders`.
    void ListFolder(walk::WalkItem& item, walk::FolderOpener& folders);
    void PushTasks(walk::WalkFolder* folder);
    // How many file tasks a worker takes from the stack at once.
    static constexpr size_t kTasksPerTake = 8;
    // The tasks a worker took at once: items[next..count) are marked kRunning, not started yet.
    struct Batch {
        walk::WalkItem* items[kTasksPerTake];
        size_t count = 0;
        size_t next = 0;
    };

    // Runs `item`'s scan task to its end, keeping its hits for the search thread (packed by
    // `packer` once the scan is over). With `may_wait` it waits for room while the look-ahead
    // cap is reached, having given the rest of `batch` (if any) back first.
    void RunScan(walk::WalkItem& item, walk::FolderOpener& folders, match::FileSearcher* searcher,
                 walk::HitBlocks::Packer& packer, bool may_wait, Batch* batch = nullptr);
    // Puts the tasks of `batch` not started yet back on the stack as pending. Pool lock held.
    void GiveBack(Batch* batch);
    // Scans `item`'s file into `sink` (nothing is found without a searcher, which memory may
    // have been too short for), unless the index knows what its scan would find: nothing, or a
    // binary file to skip. Returns whether any occurrence was found.
    bool ScanFile(walk::WalkItem& item, walk::FolderOpener& folders, match::FileSearcher* searcher,
                  match::HitSink& sink, walk::ReadHook* hook = nullptr);
    // Marks `item` as its scan would have if the index knows the file holds no match or is
    // skipped as binary, and says so; false when the file is to be read.
    bool SettledByIndex(walk::WalkItem& item, walk::FolderOpener& folders) const;
    // The folder descriptors each thread may keep: the budget shared by the workers and the
    // search thread, but never fewer than a few.
    int FoldersPerThread() const;
    // Marks `item` done and wakes the search thread if it waits for it.
    void Publish(walk::WalkItem& item);

    // Takes from the bytes held ahead, waking the workers waiting for room when it frees enough.
    void TakeAhead(size_t bytes);
    void ChangeAhead(size_t before, size_t after);
    void WakeWorkers();

    const SearchJob& job_;
    // Where the hits of finished files wait for the search thread. Outlives every folder.
    walk::HitBlocks blocks_;

    LookAhead ahead_;  // its cap is the job's
    walk::TreeWalker walker_;
    // How the workers hold their descriptors (ThreadFiles.h), read once per search.
    const walk::ReaderMode reader_mode_;
    walk::FolderOpener search_folders_;  // search thread only
    // The index's view of this search, or null when it scans every file. Set by Begin, before
    // any worker starts; read by all after.
    std::unique_ptr<index::IndexedSearch> indexed_;

    // The pool lock guards the task stack, WalkFolder::in_stack and ::orphan, and the hand-over of
    // a live file's hits.
    std::mutex lock_;
    std::condition_variable work_;  // workers: a task, room under the cap, a file gone live, stop
    std::condition_variable delivery_;  // the search thread: the item it waits for moved on
    std::vector<walk::WalkItem*> stack_;
    int idle_workers_ = 0;  // workers waiting for a task (pool lock)
    WorkerGate gate_;       // how many workers take tasks (pool lock)
    // The item the search thread waits for, or null. Compared, never dereferenced, by workers.
    std::atomic<const walk::WalkItem*> awaited_{nullptr};

    std::vector<thread_id> workers_;  // search thread only
    // The searchers of the workers that have ended (pool lock), freed with the pool.
    std::vector<std::unique_ptr<match::FileSearcher>> spent_searchers_;
};

}  // namespace trovex::run
