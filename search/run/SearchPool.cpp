#include "search/run/SearchPool.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <exception>

#include "search/index/IndexService.h"
#include "search/match/FileSearcher.h"
#include "search/run/SearchCounters.h"
#include "search/run/SearchReport.h"

namespace trovex::run {

namespace {

// The job's index's view of its search, or null when it is to read every file; the counters say
// which.
std::unique_ptr<index::IndexedSearch> prepare_index(const SearchJob& job)
{
    if (job.index_service() == nullptr)
        return nullptr;
    std::unique_ptr<index::IndexedSearch> indexed;
    try {
        indexed =
            job.index_service()->Prepare(job.start_path(), job.skip_filtered(), job.index_plan());
    } catch (const std::exception&) {
        indexed.reset();  // short of memory: a scan needs none of it
    }
    job.counters().indexed.store(indexed != nullptr, std::memory_order_relaxed);
    return indexed;
}

}  // namespace

struct SearchPool::Worker {
    explicit Worker(SearchPool& pool)
        : searcher(pool.job_.matcher().NewSearcher()), folders(pool.FoldersPerThread()),
          packer(pool.blocks_)
    {
    }

    std::unique_ptr<match::FileSearcher> searcher;  // null when memory is short
    walk::FolderOpener folders;                     // this thread's own
    walk::HitPacker packer;
};

SearchPool::SearchPool(const SearchJob& job, const SearchServices& services)
    : job_(job), starter_(services.starter()), blocks_(services.free_later),
      sync_(job.stop(), job.limits().ahead_cap), walker_(job.walk(), job.stop()),
      indexed_(prepare_index(job)), replay_(ReplayFor(job, indexed_.get())),
      worker_count_(WorkersFor(job, indexed_.get(), replay_)), tasks_{walker_, job.counters(),
                                                                      sync_, indexed_.get()},
      reader_mode_(walk::reader_mode_from_environment()), search_folders_(FoldersPerThread()),
      search_searcher_(job.matcher().NewSearcher()), search_packer_(blocks_),
      gate_(worker_count_, job.limits().adapt_workers)
{
    walker_.set_listing_source(replay_);
    job.counters().replayed.store(replay_ != nullptr, std::memory_order_relaxed);
}

const walk::ListingSource* SearchPool::ReplayFor(const SearchJob& job,
                                                 index::IndexedSearch* indexed)
{
    // A tree the watch saw no change in is walked from the index's record: no folder is read,
    // and only the files that may match are met at all.
    if (indexed == nullptr || !job.walk().subdirectories || !job.walk().scope.PassesAll())
        return nullptr;
    return indexed->Replay(kMaxReportedPath);
}

int SearchPool::WorkersFor(const SearchJob& job, const index::IndexedSearch* indexed,
                           const walk::ListingSource* replay)
{
    constexpr size_t kCandidatesPerWorker = 64;
    const int workers = job.limits().workers;
    if (replay == nullptr || workers <= 0 || indexed->ReplayChecks())
        return workers;
    const size_t wanted = indexed->candidates().files.size() / kCandidatesPerWorker;
    return static_cast<int>(std::min(wanted, static_cast<size_t>(workers)));
}

int SearchPool::FoldersPerThread() const
{
    // Most of a thread's opens fall in the folder it took its last files from; a few more keep
    // the way down to it.
    constexpr int kMost = 8;
    constexpr int kFewest = 2;
    const int threads = std::max(worker_count_, 0) + 1;
    return std::clamp(job_.limits().folder_descriptors / threads, kFewest, kMost);
}

SearchPool::~SearchPool()
{
    Finish();
}

void SearchPool::Finish()
{
    Stop();
    blocks_.KeepAll();  // what the workers give back as they end is unmapped with the pool
    for (std::unique_ptr<ThreadStarter::Thread>& worker : workers_)
        worker->Join();
    workers_.clear();
    search_folders_.CloseAll();
    // What is left in the stack is never run: let go of the folders only it still holds.
    std::vector<walk::WalkFolder*> orphans;
    for (walk::WalkItem* item : stack_) {
        walk::WalkFolder* folder = item->parent;
        if (--folder->in_stack == 0 && folder->orphan)
            orphans.push_back(folder);
    }
    stack_.clear();
    for (walk::WalkFolder* folder : orphans)
        delete folder;
}

void SearchPool::Stop()
{
    if (!sync_.Stop())
        return;
    std::lock_guard<std::mutex> guard(sync_.lock);
    gate_.WakeAll();
}

std::unique_ptr<walk::WalkFolder> SearchPool::Begin()
{
    std::unique_ptr<walk::WalkFolder> folder = walker_.ListStart(search_folders_);
    if (!folder)
        return nullptr;
    sync_.ahead.Add(folder->Bytes());
    PushTasks(folder.get());
    return folder;
}

bool SearchPool::Start()
{
    for (int i = 0; i < worker_count_; ++i) {
        // Below the windows' priority, so a search on every core never starves the interface.
        std::unique_ptr<ThreadStarter::Thread> worker =
            starter_.Start("Trovex Search Worker", ThreadStarter::Priority::kBelowWindows,
                           [this] { WorkerLoop(); });
        if (!worker)
            break;
        workers_.push_back(std::move(worker));
    }
    return !workers_.empty();
}

void SearchPool::WorkerLoop()
{
    // Before this thread opens anything: from here on it opens and closes without waiting for
    // the others. Whether or not it got a table of its own, it uses only what it opened.
    const bool own_table = walk::take_private_files(reader_mode_);
    Worker worker(*this);
    if (!worker.searcher)
        return;  // short of memory: the others, and the search thread, do its part
    Batch batch;
    std::unique_lock<std::mutex> guard(sync_.lock);
    // On a table of its own a worker holds up no other: on this machine's 15 cores all 16 ran the
    // Linux tree in 50 ms, where the count the gate settled on took 55 to 70.
    if (own_table && !gate_.Settled())
        gate_.LetAllIn();
    const int index = gate_.Enter();
    for (;;) {
        gate_.WaitTurn(guard, index, job_.stop());
        if (!TakeBatch(guard, &batch)) {
            // Its buffer goes with the pool, after the search's end is told: unmapping it here,
            // as every worker ends at once, held the end up by milliseconds.
            spent_searchers_.push_back(std::move(worker.searcher));
            return;
        }
        guard.unlock();
        RunBatch(worker, &batch);
        guard.lock();
        gate_.Done(batch.count, Clock::now());
    }
}

bool SearchPool::TakeBatch(std::unique_lock<std::mutex>& guard, Batch* batch)
{
    ++idle_workers_;
    sync_.work.wait(guard, [&] {
        return !Running() || (!stack_.empty() && sync_.ahead.HasRoomElseNoteWait());
    });
    --idle_workers_;
    if (!Running())
        return false;
    // A few files at a time, so a tree of small files is not a queue on the pool lock; a
    // folder alone, so its listing is not held up behind them.
    batch->count = 0;
    batch->next = 0;
    while (batch->count < kTasksPerTake && !stack_.empty() &&
           (batch->count == 0 || !stack_.back()->is_folder)) {
        walk::WalkItem* item = stack_.back();
        stack_.pop_back();
        walk::WalkFolder* folder = item->parent;
        --folder->in_stack;
        walk::TaskState expected = walk::TaskState::kPending;
        if (item->state.compare_exchange_strong(expected, walk::TaskState::kRunning)) {
            batch->items[batch->count++] = item;
            if (item->is_folder)
                break;
        } else if (folder->orphan && folder->in_stack == 0) {
            // The search thread ran it already, and the folder waited only for this pop.
            guard.unlock();
            delete folder;
            guard.lock();
        }
    }
    return true;
}

void SearchPool::RunBatch(Worker& worker, Batch* batch)
{
    while (batch->next < batch->count) {
        walk::WalkItem* item = batch->items[batch->next++];
        if (item->is_folder) {
            ListFolder(*item, worker.folders);
            continue;
        }
        FileTask task(tasks_, *item, true, [this, batch] { GiveBack(batch); });
        task.Run(worker.folders, worker.searcher.get(), worker.packer);
    }
}

void SearchPool::GiveBack(Batch* batch)
{
    for (size_t i = batch->count; i-- > batch->next;) {
        walk::WalkItem* item = batch->items[i];
        item->state.store(walk::TaskState::kPending);
        ++item->parent->in_stack;
        stack_.push_back(item);
    }
    batch->count = batch->next;
    sync_.work.notify_all();
}

void SearchPool::PushTasks(walk::WalkFolder* folder)
{
    if (folder->count == 0)
        return;
    std::lock_guard<std::mutex> guard(sync_.lock);
    // Files above subfolders: a folder's files are then done soon after it is listed and its
    // descriptor goes early; the first entry of each kind lies on top.
    for (size_t i = folder->count; i-- > 0;) {
        if (folder->items[i].is_folder)
            stack_.push_back(&folder->items[i]);
    }
    for (size_t i = folder->count; i-- > 0;) {
        if (!folder->items[i].is_folder)
            stack_.push_back(&folder->items[i]);
    }
    folder->in_stack = static_cast<int>(folder->count);
    // Wakes no more idle workers than there are tasks for.
    for (size_t woken = 0; woken < folder->count && static_cast<int>(woken) < idle_workers_;
         ++woken)
        sync_.work.notify_one();
}

void SearchPool::ListFolder(walk::WalkItem& item, walk::FolderOpener& folders)
{
    std::unique_ptr<walk::WalkFolder> folder = walker_.ListFolder(item, folders);
    walk::WalkFolder* listed = folder.get();
    item.folder = std::move(folder);
    if (listed->opened) {
        sync_.ahead.Add(listed->Bytes());
        PushTasks(listed);
    }
    sync_.Publish(item);
}

bool SearchPool::Claim(walk::WalkItem& item)
{
    walk::TaskState expected = walk::TaskState::kPending;
    return item.state.compare_exchange_strong(expected, walk::TaskState::kClaimed);
}

bool SearchPool::SearchHere(walk::WalkItem& item, match::HitSink& sink, walk::ReadHook* hook)
{
    const bool found =
        FileTask::Scan(tasks_, item, search_folders_, search_searcher_.get(), sink, hook);
    item.found = found;
    sync_.Publish(item);
    return found;
}

bool SearchPool::IsSmallFile(const walk::WalkItem& item, size_t max_bytes)
{
    struct stat st;
    const int fd = search_folders_.Descriptor(*item.parent);
    return fd >= 0 && fstatat(fd, item.parent->NameOf(item), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= max_bytes;
}

void SearchPool::SearchAhead(const walk::WalkItem& awaited, size_t* next, size_t max_bytes)
{
    walk::WalkFolder* folder = awaited.parent;
    const size_t current = static_cast<size_t>(&awaited - folder->items.get());
    while (*next > current + 1 &&
           awaited.state.load(std::memory_order_acquire) != walk::TaskState::kDone && Running() &&
           !sync_.ahead.OverCap()) {
        walk::WalkItem& other = folder->items[--*next];
        if (other.is_folder ||
            other.state.load(std::memory_order_relaxed) != walk::TaskState::kPending)
            continue;
        // Only a small file: the search thread must be back soon for the file in turn.
        if (!IsSmallFile(other, max_bytes) || !Claim(other))
            continue;
        FileTask task(tasks_, other, false);
        task.Run(search_folders_, search_searcher_.get(), search_packer_);
    }
}

void SearchPool::Drop(walk::WalkItem& item)
{
    if (Claim(item))
        sync_.Publish(item);
    else
        WaitOut(item);
}

bool SearchPool::AwaitDone(const walk::WalkItem& item, Clock::time_point deadline,
                           const std::function<bool()>& still_going)
{
    std::unique_lock<std::mutex> guard(sync_.lock);
    sync_.awaited.store(&item);
    if (item.held_for_room)
        sync_.work.notify_all();  // its worker waits for room under the cap
    bool done = false;
    for (;;) {
        done = item.state.load() == walk::TaskState::kDone;
        // A live file's hits are taken at half the most its worker hands over, so the worker goes
        // on scanning while they are shown instead of waiting for them.
        const bool hits_waiting = item.live.load(std::memory_order_relaxed) && item.hits &&
                                  item.hits->Bytes() >= sync_.ahead.LiveCap() / 2;
        if (done || hits_waiting || Clock::now() >= deadline)
            break;
        guard.unlock();
        const bool going = still_going();
        guard.lock();
        if (!going)
            break;
        sync_.delivery.wait_until(guard, std::min(deadline, Clock::now() + kPollInterval));
    }
    sync_.awaited.store(nullptr);
    return done;
}

void SearchPool::WaitOut(const walk::WalkItem& item)
{
    std::unique_lock<std::mutex> guard(sync_.lock);
    sync_.awaited.store(&item);
    while (item.state.load() != walk::TaskState::kDone)
        sync_.delivery.wait_for(guard, kPollInterval);
    sync_.awaited.store(nullptr);
}

void SearchPool::GoLive(walk::WalkItem& item)
{
    std::lock_guard<std::mutex> guard(sync_.lock);
    item.live.store(true, std::memory_order_release);
    sync_.work.notify_all();  // its worker may wait for room under the cap
}

void SearchPool::TakeLiveHits(walk::WalkItem& item, walk::FileHits* hits)
{
    std::lock_guard<std::mutex> guard(sync_.lock);
    if (!item.hits)
        return;
    hits->Append(*item.hits);
    item.hits.reset();
    sync_.work.notify_all();  // its worker may wait for them to be taken
}

void SearchPool::HandedOn(size_t bytes, int64_t rows, int64_t row_room)
{
    sync_.TakeAhead(bytes);
    sync_.ahead.TakeRows(rows);
    SetRowRoom(row_room);
}

void SearchPool::SetRowRoom(int64_t room)
{
    if (room >= 0 && sync_.ahead.SetRowRoom(room))
        sync_.WakeWorkers();
}

void SearchPool::Retire(std::unique_ptr<walk::WalkFolder> folder)
{
    if (!folder)
        return;
    if (folder->opened)
        sync_.TakeAhead(folder->Bytes());
    {
        std::lock_guard<std::mutex> guard(sync_.lock);
        if (folder->in_stack > 0) {
            folder->orphan = true;
            folder.release();  // the worker that pops its last stacked item frees it
            return;
        }
    }
}

}  // namespace trovex::run
