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
#include <new>
#include <optional>
#include <string_view>

#include "search/match/FileSearcher.h"
#include "search/run/SearchCounters.h"
#include "search/run/SearchJob.h"
#include "search/source/TextFileSource.h"
#include "search/walk/LongPath.h"
#include "search/walk/Scanner.h"

namespace trovex::run {

namespace {

// Hands every read on to the file and first lowers the pool's running flag once the search has
// been cancelled, so a cancel reaches a worker inside one huge file within a block. A job that
// skips filtered entries has the file's bytes read as text: decoded from UTF-16, ended at a NUL.
class WatchedSource : public source::ByteSource, public walk::SourceStage {
  public:
    WatchedSource(const SearchJob& job, SearchPool* pool, ReadHook* hook)
        : job_(job), pool_(pool), hook_(hook)
    {
    }
    source::ByteSource& Wrap(source::ByteSource& file) override
    {
        file_ = &file;
        if (job_.skip_filtered()) {
            text_.emplace(file);
            file_ = &*text_;
        }
        return *this;
    }
    ssize_t Read(char* buf, size_t cap) override
    {
        if (job_.Cancelled())
            pool_->Stop();
        if (hook_ != nullptr)
            hook_->BeforeRead();
        if (!pool_->Running())
            return 0;
        return file_->Read(buf, cap);
    }
    // The file read as text held a NUL in its first block: it yielded nothing.
    bool SkippedAsBinary() const { return text_ && text_->skipped_whole(); }

  private:
    const SearchJob& job_;
    SearchPool* pool_;
    ReadHook* hook_;  // not owned; may be null
    source::ByteSource* file_ = nullptr;
    std::optional<source::TextFileSource> text_;
};

}  // namespace

// A worker's hits of the file it scans: kept to itself until the file is done, or handed over as
// they come while the search thread shows the file live. Waits while the look-ahead cap is
// reached and the file is not live yet.
class SearchPool::WorkerHits : public match::HitSink, public ReadHook {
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
            pool_.AddAhead(local_.Bytes() - before);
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
                return !pool_.Running() || !item_.hits || item_.hits->Bytes() < pool_.LiveCap();
            });
            HandOver();
            pool_.delivery_.notify_one();
        }
    }

    // Hits found before the file went live are handed over at the next read at the latest.
    void BeforeRead() override
    {
        BookRows();
        if (may_wait_ && !item_.live.load(std::memory_order_acquire) && pool_.RowsFull() &&
            pool_.awaited_.load() != &item_) {
            std::unique_lock<std::mutex> guard(pool_.lock_);
            if (!item_.live.load(std::memory_order_relaxed) && pool_.awaited_.load() != &item_ &&
                !pool_.HasRoomElseNoteWait())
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
                   pool_.awaited_.load() == &item_ || pool_.HasRoomElseNoteWait();
        });
        item_.held_for_room = false;
    }

    // The hits found since the last booking count as rows held ahead.
    void BookRows()
    {
        if (unbooked_rows_ > 0)
            pool_.BookRows(unbooked_rows_);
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
                pool_.AddAhead(packed.bytes);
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

SearchPool::SearchPool(const SearchJob& job) : job_(job), walker_(job.walk(), running_) {}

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
    if (!running_.exchange(false))
        return;
    std::lock_guard<std::mutex> guard(lock_);
    work_.notify_all();
    delivery_.notify_all();
}

std::unique_ptr<walk::WalkFolder> SearchPool::Begin()
{
    std::unique_ptr<walk::WalkFolder> folder = walker_.ListStart();
    if (!folder)
        return nullptr;
    AddAhead(folder->Bytes());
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
    walk::HitBlocks::Packer packer(blocks_);
    Batch batch;
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        ++idle_workers_;
        work_.wait(guard, [&] { return !Running() || (!stack_.empty() && HasRoomElseNoteWait()); });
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
                ListFolder(*item);
            else
                RunScan(*item, searcher.get(), packer, true, &batch);
        }
        guard.lock();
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

void SearchPool::RunScan(walk::WalkItem& item, match::FileSearcher* searcher,
                         walk::HitBlocks::Packer& packer, bool may_wait, Batch* batch)
{
    WorkerHits hits(*this, item, may_wait, batch);
    const bool found = ScanFile(item, searcher, hits, &hits);
    hits.Finish(packer);
    item.found = found;
    walker_.FinishTask(item.parent);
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

void SearchPool::ListFolder(walk::WalkItem& item)
{
    std::unique_ptr<walk::WalkFolder> folder = walker_.ListFolder(item);
    walk::WalkFolder* listed = folder.get();
    item.folder = std::move(folder);
    if (listed->opened) {
        AddAhead(listed->Bytes());
        PushTasks(listed);
    }
    walker_.FinishTask(item.parent);
    Publish(item);
}

bool SearchPool::ScanFile(walk::WalkItem& item, match::FileSearcher* searcher, match::HitSink& sink,
                          ReadHook* hook)
{
    if (searcher == nullptr)
        return false;
    WatchedSource watched(job_, this, hook);
    const uint64_t too_complex = searcher->counters().lines_too_complex;
    const walk::FileScan scan = walker_.ScanFile(item, *searcher, sink, &watched);
    // Counted as the file's hits are, so the status line shows them while the search runs.
    if (const uint64_t more = searcher->counters().lines_too_complex - too_complex)
        job_.counters().too_complex.fetch_add(static_cast<int64_t>(more),
                                              std::memory_order_relaxed);
    item.skipped = watched.SkippedAsBinary();
    item.read = scan.read && !item.skipped;
    item.unreadable = scan.unreadable;
    return scan.found;
}

bool SearchPool::Claim(walk::WalkItem& item)
{
    walk::TaskState expected = walk::TaskState::kPending;
    return item.state.compare_exchange_strong(expected, walk::TaskState::kClaimed);
}

bool SearchPool::ScanClaimed(walk::WalkItem& item, match::FileSearcher* searcher,
                             match::HitSink& sink, ReadHook* hook)
{
    const bool found = ScanFile(item, searcher, sink, hook);
    item.found = found;
    walker_.FinishTask(item.parent);
    Publish(item);
    return found;
}

void SearchPool::SkipClaimed(walk::WalkItem& item)
{
    walker_.FinishTask(item.parent);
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
                                  item.hits->Bytes() >= LiveCap() / 2;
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
    const size_t before = ahead_.fetch_sub(bytes, std::memory_order_relaxed);
    const size_t resume = ResumeLevel();
    if (before >= resume && before - bytes < resume) {
        std::lock_guard<std::mutex> guard(lock_);
        work_.notify_all();
    }
}

void SearchPool::SetRowRoom(int64_t room)
{
    row_room_.store(room);
    if (!RowsFull() && rows_waited_.exchange(false)) {
        std::lock_guard<std::mutex> guard(lock_);
        work_.notify_all();
    }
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
