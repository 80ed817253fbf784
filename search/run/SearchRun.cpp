/*
 * Runs one search on its own thread, from its start to the recorded end state. Start stores the
 * job and launches the thread, which goes through RunHere: it opens the start folder, starts the
 * workers, delivers the results in order, joins the workers and passes the outcome to End. End
 * settles the phase, tells the callback and then may ask for an index build. Cancel reaches the
 * running pool through a pointer shared under a lock, while Progress reads atomics and counters
 * from outside.
 */
#include "search/run/SearchRun.h"

#include <chrono>
#include <exception>
#include <utility>

#include "search/index/IndexService.h"
#include "search/run/OrderedDelivery.h"
#include "search/run/SearchJob.h"
#include "search/run/SearchPool.h"
#include "search/run/SearchReport.h"
#include "search/walk/WalkFolder.h"

namespace trovex::run {

namespace {

// Steady time never jumps with the wall clock, but only differences between two readings mean
// anything.
int64_t now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void index_after_search(const SearchJob& job)
{
    if (job.index_service() == nullptr)
        return;
    try {
        job.index_service()->SearchEnded(job.start_path(), job.skip_filtered());
    } catch (const std::exception&) {
        // Short of memory or of a thread: the next search scans, as without an index.
    }
}

SearchRun::SearchRun(int64_t number, std::string start_text, EndCallback on_end,
                     SearchServices services)
    : number_(number), start_text_(std::move(start_text)), on_end_(std::move(on_end)),
      services_(std::move(services))
{
}

// Cancelling first keeps the wait short; the wait is needed because the thread works on this
// object's members.
SearchRun::~SearchRun()
{
    Cancel();
    Wait();
}

bool SearchRun::Start(std::unique_ptr<SearchJob> job, int64_t row_limit, int32_t (*entry)(void*))
{
    job_ = std::move(job);
    row_limit_ = row_limit;
    // Set before the phase turns to kRunning, so a Progress call that sees kRunning measures from
    // this start and not from 0.
    started_ns_ = now_ns();
    phase_ = static_cast<int>(SearchProgress::Phase::kRunning);
    // Held while the thread starts, so a Wait from another thread finds it.
    std::lock_guard<std::mutex> guard(thread_lock_);
    thread_ = services_.starter().Start("Trovex Search Thread", ThreadStarter::Priority::kNormal,
                                        [this, entry] {
                                            if (entry != nullptr)
                                                entry(this);
                                            else
                                                RunHere();
                                        });
    if (!thread_) {
        ended_ns_ = now_ns();
        phase_ = static_cast<int>(SearchProgress::Phase::kCancelled);
        return false;
    }
    return true;
}

void SearchRun::Cancel()
{
    // The flag and the pointer change under one lock, so no cancel is lost: either the pool is
    // already published and is stopped here, or RunHere finds the flag when it publishes the pool.
    std::lock_guard<std::mutex> guard(pool_lock_);
    cancelled_ = true;
    if (pool_ != nullptr)
        pool_->Stop();
}

void SearchRun::Wait()
{
    std::lock_guard<std::mutex> guard(thread_lock_);
    if (!thread_)
        return;
    // RunHere and End never take thread_lock_, so joining while holding it does not block them.
    thread_->Join();
    thread_.reset();
}

void SearchRun::RunHere()
{
    const SearchJob& job = *job_;
    // The tree, the pool and the delivery are freed once the end is told: what they give back
    // (listings, read buffers, hit blocks) took some milliseconds, and no one waits for it but
    // the next search, which waits for this thread's end anyway.
    SearchPool pool(job, services_);
    {
        std::lock_guard<std::mutex> guard(pool_lock_);
        pool_ = &pool;
        if (cancelled_)
            pool.Stop();
    }
    std::unique_ptr<walk::WalkFolder> root = pool.Begin();
    const bool opened = root != nullptr;
    bool truncated = false;
    // Declared after the pool and the root folder, so it is destroyed before both.
    std::unique_ptr<OrderedDelivery> delivery;
    if (opened) {
        pool.Start();
        delivery = std::make_unique<OrderedDelivery>(pool, job);
        truncated = delivery->Run(root.get());
        job.report().Done();
    }
    // The end follows the workers' end; no worker may touch the tree once it is freed.
    pool.Finish();
    {
        // Cancel calls Stop with this lock held, so clearing the pointer waits for such a call,
        // and a later Cancel finds null instead of a pool that is about to be destroyed.
        std::lock_guard<std::mutex> guard(pool_lock_);
        pool_ = nullptr;
    }
    End(opened, truncated);
}

void SearchRun::End(bool opened, bool truncated)
{
    SearchProgress::Phase phase = SearchProgress::Phase::kDone;
    bool cancelled;
    {
        std::lock_guard<std::mutex> guard(pool_lock_);
        cancelled = cancelled_;
    }
    // The order decides ties: a search whose list filled up and that was also cancelled ends as
    // kTruncated, and an unopened start folder wins over a cancel.
    if (!opened) {
        phase = SearchProgress::Phase::kNoFolder;
        counters_.SetFolder(start_text_.c_str());
    } else if (truncated) {
        phase = SearchProgress::Phase::kTruncated;
    } else if (cancelled || job_->Cancelled()) {
        phase = SearchProgress::Phase::kCancelled;
    }
    // Stored before the phase, whose release makes it visible to a reader that sees the final
    // phase.
    ended_ns_ = now_ns();
    phase_.store(static_cast<int>(phase), std::memory_order_release);

    if (on_end_) {
        SearchEnd end;
        end.search = number_;
        end.truncated = truncated;
        end.opened = opened;
        if (!opened)
            end.unopened_folder = start_text_;
        on_end_(end);
    }
    // Comes after the callback but still on the run's thread, so Wait returns only once this call
    // is over.
    if (phase == SearchProgress::Phase::kDone || phase == SearchProgress::Phase::kTruncated)
        index_after_search(*job_);
}

SearchProgress SearchRun::Progress() const
{
    SearchProgress progress;
    progress.search = number_;
    // Loaded before the counts: with a final phase they are final too, while during a run each may
    // be from a slightly different moment.
    progress.phase = static_cast<SearchProgress::Phase>(phase_.load(std::memory_order_acquire));
    progress.files_searched = counters_.files_searched.load(std::memory_order_relaxed);
    progress.hits = counters_.hits.load(std::memory_order_relaxed);
    progress.files_with_hits = counters_.files_with_hits.load(std::memory_order_relaxed);
    progress.unreadable = counters_.unreadable.load(std::memory_order_relaxed);
    progress.skipped = counters_.skipped.load(std::memory_order_relaxed);
    progress.too_complex = counters_.too_complex.load(std::memory_order_relaxed);
    progress.indexed = counters_.indexed.load(std::memory_order_relaxed);
    progress.folder = counters_.Folder();
    progress.start = counters_.Start();
    progress.row_limit = row_limit_;
    // A start at 2,000,000,000 ns and an end at 3,500,000,000 ns give 1.5 seconds.
    const int64_t end =
        progress.phase == SearchProgress::Phase::kRunning ? now_ns() : ended_ns_.load();
    progress.seconds =
        progress.phase == SearchProgress::Phase::kIdle ? 0.0 : (end - started_ns_.load()) / 1e9;
    return progress;
}

}  // namespace trovex::run
