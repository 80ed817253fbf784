#include "search/run/SearchPool.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>

#include "search/index/IndexService.h"
#include "search/match/FileSearcher.h"
#include "search/run/SearchCounters.h"
#include "search/run/SearchJob.h"
#include "search/walk/LongPath.h"
#include "search/walk/Scanner.h"

namespace trovex::run {

// A worker's hits of the file it scans: kept to itself until the file is done, or handed over as
// they come while the search thread shows the file live. Waits while the look-ahead cap is
// reached and the file is not live yet.
class SearchPool::WorkerHits : public match::HitSink, public walk::ReadHook {
  public:
    // Without `may_wait` the scan never waits for room under the cap (the search thread runs it).
    // `batch` holds the tasks its worker took after this one, or is null.
    WorkerHits(SearchPool& pool, walk::WalkItem& item, bool may_wait, Batch* batch)
        : pool_(pool), item_(item), may_wait_(may_wait), batch_(batch)
    {
    }

    void OnHit(const match::TextHit& hit) override
    {
        const size_t before = local_.Bytes();
        local_.Add(hit.line_number, hit.text, hit.text_column, hit.length);
        // Booked only when a buffer grew: the count is shared by every worker.
        if (local_.Bytes() != before)
            pool_.ahead_.Add(local_.Bytes() - before);
        ++unbooked_rows_;
        if (!item_.live.load(std::memory_order_acquire) &&
            (!may_wait_ || !pool_.OverCap() || pool_.awaited_.load() == &item_))
            return;
        std::unique_lock<std::mutex> guard(pool_.lock_);
        if (may_wait_ && !item_.live.load(std::memory_order_relaxed) && pool_.OverCap() &&
            pool_.awaited_.load() != &item_)
            WaitForRoom(guard);
        if (item_.live.load(std::memory_order_relaxed)) {
            // The search thread takes what was handed over and wakes this worker; a stop wakes
            // it too.
            pool_.work_.wait(guard, [&] {
                return !pool_.Running() || !item_.hits ||
                       item_.hits->Bytes() < pool_.ahead_.LiveCap();
            });
            HandOver();
            pool_.delivery_.notify_one();
        }
    }

    // Hits found before the file went live are handed over at the next read at the latest.
    void BeforeRead() override
    {
        BookRows();
        if (may_wait_ && !item_.live.load(std::memory_order_acquire) && pool_.ahead_.RowsFull() &&
            pool_.awaited_.load() != &item_) {
            std::unique_lock<std::mutex> guard(pool_.lock_);
            if (!item_.live.load(std::memory_order_relaxed) && pool_.awaited_.load() != &item_ &&
                !pool_.ahead_.HasRoomElseNoteWait())
                WaitForRoom(guard);
        }
        if (local_.hits.empty() || !item_.live.load(std::memory_order_acquire))
            return;
        std::lock_guard<std::mutex> guard(pool_.lock_);
        HandOver();
        pool_.delivery_.notify_one();
    }

    // Waits until there is room ahead again, the file goes live, the search thread waits for
    // it, or the search stops. Pool lock held.
    void WaitForRoom(std::unique_lock<std::mutex>& guard)
    {
        // The files taken after this one go back to the stack before the wait, so the search
        // thread is never left waiting for a file no one will start.
        if (batch_ != nullptr)
            pool_.GiveBack(batch_);
        // The search thread waiting for this very file gets it scanned whatever the cap: the
        // rows ahead of it cannot be taken before it.
        item_.held_for_room = true;
        pool_.work_.wait(guard, [&] {
            return !pool_.Running() || item_.live.load(std::memory_order_relaxed) ||
                   pool_.awaited_.load() == &item_ || pool_.ahead_.HasRoomElseNoteWait();
        });
        item_.held_for_room = false;
    }

    // The hits found since the last booking count as rows held ahead.
    void BookRows()
    {
        if (unbooked_rows_ > 0)
            pool_.ahead_.BookRows(unbooked_rows_);
        unbooked_rows_ = 0;
    }

    // The scan is over: its hits are packed for the search thread, or handed over if the file
    // went live (or no block could be had).
    void Finish(walk::HitBlocks::Packer& packer)
    {
        BookRows();
        if (local_.hits.empty())
            return;
        if (!item_.live.load(std::memory_order_acquire)) {
            // A file that goes live from now on is shown once done, packed hits included.
            walk::PackedHits packed = packer.Pack(local_);
            if (!packed.empty()) {
                pool_.ahead_.Add(packed.bytes);
                item_.packed = std::move(packed);
                return;
            }
        }
        std::lock_guard<std::mutex> guard(pool_.lock_);
        HandOver();
    }

    // The hits not handed over yet go to the item. Pool lock held.
    void HandOver()
    {
        BookRows();  // before the search thread can take them
        if (local_.hits.empty())
            return;
        if (!item_.hits)
            item_.hits = std::make_unique<walk::FileHits>();
        // Appending may grow the item's buffers while the cleared local ones keep theirs.
        const size_t before = local_.Bytes() + item_.hits->Bytes();
        item_.hits->Append(local_);
        pool_.ChangeAhead(before, local_.Bytes() + item_.hits->Bytes());
    }

    // What the local buffers still hold leaves the count with them.
    ~WorkerHits() override { pool_.TakeAhead(local_.Bytes()); }

  private:
    SearchPool& pool_;
    walk::WalkItem& item_;
    const bool may_wait_;
    Batch* batch_;  // not owned; may be null
    walk::FileHits local_;
    int64_t unbooked_rows_ = 0;
};

SearchPool::SearchPool(const SearchJob& job)
    : job_(job), ahead_(job.limits().ahead_cap), walker_(job.walk(), job.stop()),
      reader_mode_(walk::reader_mode_from_environment()), search_folders_(FoldersPerThread()),
      gate_(job.limits().workers, job.limits().adapt_workers)
{
}

int SearchPool::FoldersPerThread() const
{
    // Most of a thread's opens fall in the folder it took its last files from; a few more keep
    // the way down to it.
    constexpr int kMost = 8;
    constexpr int kFewest = 2;
    const int threads = std::max(job_.limits().workers, 0) + 1;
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
    for (thread_id worker : workers_) {
        status_t ignored;
        wait_for_thread(worker, &ignored);
    }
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
    if (!job_.stop().Stop())
        return;
    std::lock_guard<std::mutex> guard(lock_);
    work_.notify_all();
    delivery_.notify_all();
    gate_.WakeAll();
}

std::unique_ptr<walk::WalkFolder> SearchPool::Begin()
{
    if (job_.index_service() != nullptr) {
        try {
            indexed_ = job_.index_service()->Prepare(job_.start_path(), job_.skip_filtered(),
                                                     job_.index_plan());
        } catch (const std::exception&) {
            indexed_.reset();  // short of memory: a scan needs none of it
        }
        job_.counters().indexed.store(indexed_ != nullptr, std::memory_order_relaxed);
    }
    std::unique_ptr<walk::WalkFolder> folder = walker_.ListStart(search_folders_);
    if (!folder)
        return nullptr;
    ahead_.Add(folder->Bytes());
    PushTasks(folder.get());
    return folder;
}

bool SearchPool::Start()
{
    for (int i = 0; i < job_.limits().workers; ++i) {
        // Below the windows' priority, so a search on every core never starves the interface.
        thread_id worker =
            spawn_thread(WorkerEntry, "Trovex Search Worker", B_NORMAL_PRIORITY - 1, this);
        if (worker < 0)
            break;
        workers_.push_back(worker);
        resume_thread(worker);
    }
    return !workers_.empty();
}

int32 SearchPool::WorkerEntry(void* pool)
{
    static_cast<SearchPool*>(pool)->WorkerLoop();
    return 0;
}

void SearchPool::WorkerLoop()
{
    std::unique_ptr<match::FileSearcher> searcher = job_.matcher().NewSearcher();
    if (!searcher)
        return;  // short of memory: the others, and the search thread, do its part
    // Before this thread opens anything: from here on it opens and closes without waiting for
    // the others. Whether or not it got a table of its own, it uses only what it opened.
    walk::take_private_files(reader_mode_);
    walk::FolderOpener folders(FoldersPerThread());
    walk::HitBlocks::Packer packer(blocks_);
    Batch batch;
    std::unique_lock<std::mutex> guard(lock_);
    const int index = gate_.Enter();
    for (;;) {
        gate_.WaitTurn(guard, index, job_.stop());
        ++idle_workers_;
        work_.wait(guard,
                   [&] { return !Running() || (!stack_.empty() && ahead_.HasRoomElseNoteWait()); });
        --idle_workers_;
        if (!Running()) {
            // Its buffer goes with the pool, after the search's end is posted: unmapping it
            // here, as every worker ends at once, held the end up by milliseconds.
            spent_searchers_.push_back(std::move(searcher));
            return;
        }
        // A few files at a time, so a tree of small files is not a queue on the pool lock; a
        // folder alone, so its listing is not held up behind them.
        batch.count = 0;
        batch.next = 0;
        while (batch.count < kTasksPerTake && !stack_.empty() &&
               (batch.count == 0 || !stack_.back()->is_folder)) {
            walk::WalkItem* item = stack_.back();
            stack_.pop_back();
            walk::WalkFolder* folder = item->parent;
            --folder->in_stack;
            walk::TaskState expected = walk::TaskState::kPending;
            if (item->state.compare_exchange_strong(expected, walk::TaskState::kRunning)) {
                batch.items[batch.count++] = item;
                if (item->is_folder)
                    break;
            } else if (folder->orphan && folder->in_stack == 0) {
                // The search thread ran it already, and the folder waited only for this pop.
                guard.unlock();
                delete folder;
                guard.lock();
            }
        }
        guard.unlock();
        while (batch.next < batch.count) {
            walk::WalkItem* item = batch.items[batch.next++];
            if (item->is_folder)
                ListFolder(*item, folders);
            else
                RunScan(*item, folders, searcher.get(), packer, true, &batch);
        }
        guard.lock();
        gate_.Done(batch.count, Clock::now());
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
    work_.notify_all();
}

void SearchPool::RunScan(walk::WalkItem& item, walk::FolderOpener& folders,
                         match::FileSearcher* searcher, walk::HitBlocks::Packer& packer,
                         bool may_wait, Batch* batch)
{
    WorkerHits hits(*this, item, may_wait, batch);
    const bool found = ScanFile(item, folders, searcher, hits, &hits);
    hits.Finish(packer);
    item.found = found;
    Publish(item);
}

void SearchPool::PushTasks(walk::WalkFolder* folder)
{
    if (folder->count == 0)
        return;
    std::lock_guard<std::mutex> guard(lock_);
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
        work_.notify_one();
}

void SearchPool::ListFolder(walk::WalkItem& item, walk::FolderOpener& folders)
{
    std::unique_ptr<walk::WalkFolder> folder = walker_.ListFolder(item, folders);
    walk::WalkFolder* listed = folder.get();
    item.folder = std::move(folder);
    if (listed->opened) {
        ahead_.Add(listed->Bytes());
        PushTasks(listed);
    }
    Publish(item);
}

bool SearchPool::ScanFile(walk::WalkItem& item, walk::FolderOpener& folders,
                          match::FileSearcher* searcher, match::HitSink& sink, walk::ReadHook* hook)
{
    if (searcher == nullptr || SettledByIndex(item, folders))
        return false;
    const uint64_t too_complex = searcher->counters().lines_too_complex;
    const walk::FileScan scan = walker_.ScanFile(item, folders, *searcher, sink, hook);
    // Counted as the file's hits are, so the status line shows them while the search runs.
    if (const uint64_t more = searcher->counters().lines_too_complex - too_complex)
        job_.counters().too_complex.fetch_add(static_cast<int64_t>(more),
                                              std::memory_order_relaxed);
    item.skipped = scan.skipped_as_binary;
    item.read = scan.read && !item.skipped;
    item.unreadable = scan.unreadable;
    return scan.found;
}

bool SearchPool::SettledByIndex(walk::WalkItem& item, walk::FolderOpener& folders) const
{
    if (!indexed_)
        return false;
    const walk::WalkFolder& folder = *item.parent;
    const char* name = folder.NameOf(item);
    std::string path = folder_path(folder);
    walk::append_component(&path, name);
    using Verdict = index::IndexedSearch::Verdict;
    switch (indexed_->Check(path, folders.Descriptor(folder), name)) {
    case Verdict::kNoMatch:
        item.read = true;  // counted searched, as the scan that finds nothing
        return true;
    case Verdict::kSkippedBinary:
        item.skipped = true;
        return true;
    case Verdict::kScan:
    case Verdict::kCandidate:
        break;
    }
    return false;
}

bool SearchPool::Claim(walk::WalkItem& item)
{
    walk::TaskState expected = walk::TaskState::kPending;
    return item.state.compare_exchange_strong(expected, walk::TaskState::kClaimed);
}

bool SearchPool::ScanClaimed(walk::WalkItem& item, match::FileSearcher* searcher,
                             match::HitSink& sink, walk::ReadHook* hook)
{
    const bool found = ScanFile(item, search_folders_, searcher, sink, hook);
    item.found = found;
    Publish(item);
    return found;
}

void SearchPool::SkipClaimed(walk::WalkItem& item)
{
    Publish(item);
}

bool SearchPool::AwaitDone(const walk::WalkItem& item, Clock::time_point deadline,
                           const std::function<bool()>& still_going)
{
    std::unique_lock<std::mutex> guard(lock_);
    awaited_.store(&item);
    if (item.held_for_room)
        work_.notify_all();  // its worker waits for room under the cap
    bool done = false;
    for (;;) {
        done = item.state.load() == walk::TaskState::kDone;
        // A live file's hits are taken at half the most its worker hands over, so the worker goes
        // on scanning while they are shown instead of waiting for them.
        const bool hits_waiting = item.live.load(std::memory_order_relaxed) && item.hits &&
                                  item.hits->Bytes() >= ahead_.LiveCap() / 2;
        if (done || hits_waiting || Clock::now() >= deadline)
            break;
        guard.unlock();
        const bool going = still_going();
        guard.lock();
        if (!going)
            break;
        delivery_.wait_until(guard, std::min(deadline, Clock::now() + kPollInterval));
    }
    awaited_.store(nullptr);
    return done;
}

void SearchPool::WaitOut(const walk::WalkItem& item)
{
    std::unique_lock<std::mutex> guard(lock_);
    awaited_.store(&item);
    while (item.state.load() != walk::TaskState::kDone)
        delivery_.wait_for(guard, kPollInterval);
    awaited_.store(nullptr);
}

void SearchPool::GoLive(walk::WalkItem& item)
{
    std::lock_guard<std::mutex> guard(lock_);
    item.live.store(true, std::memory_order_release);
    work_.notify_all();  // its worker may wait for room under the cap
}

void SearchPool::TakeLiveHits(walk::WalkItem& item, walk::FileHits* hits)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!item.hits)
        return;
    hits->Append(*item.hits);
    item.hits.reset();
    work_.notify_all();  // its worker may wait for them to be taken
}

void SearchPool::Publish(walk::WalkItem& item)
{
    item.state.store(walk::TaskState::kDone);
    if (awaited_.load() == &item) {
        std::lock_guard<std::mutex> guard(lock_);
        delivery_.notify_one();
    }
}

void SearchPool::TakeAhead(size_t bytes)
{
    if (ahead_.Take(bytes))
        WakeWorkers();
}

void SearchPool::ChangeAhead(size_t before, size_t after)
{
    if (ahead_.Change(before, after))
        WakeWorkers();
}

void SearchPool::WakeWorkers()
{
    std::lock_guard<std::mutex> guard(lock_);
    work_.notify_all();
}

void SearchPool::SetRowRoom(int64_t room)
{
    if (ahead_.SetRowRoom(room))
        WakeWorkers();
}

void SearchPool::Retire(std::unique_ptr<walk::WalkFolder> folder)
{
    if (!folder)
        return;
    if (folder->opened)
        TakeAhead(folder->Bytes());
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (folder->in_stack > 0) {
            folder->orphan = true;
            folder.release();  // the worker that pops its last stacked item frees it
            return;
        }
    }
}

}  // namespace trovex::run
