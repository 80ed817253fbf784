/*
 * Runs one replace or undo at a time on its own thread and hands the outcome back to the window. A
 * start marks the worker busy and launches the thread; a replace first reads the rows into edits,
 * releases whoever is in WaitUntilRowsRead, then runs the batch. Finish stores the outcome and
 * posts the message, and TakeOutcome collects it and frees the worker for the next run.
 */
#include "results/ReplaceWorker.h"

#include <new>
#include <utility>

#include "platform/appkit/BLooper.h"
#include "search/match/Matcher.h"

using trovex::edit::BatchOptions;
using trovex::edit::FileEdit;
using trovex::edit::ReplaceBatch;
using trovex::edit::ReplaceJournal;
using trovex::edit::ReplaceOutcome;

ReplaceWorker::ReplaceWorker(BLooper* window, uint32_t done_what)
    : window_(window), done_what_(done_what)
{
}

ReplaceWorker::~ReplaceWorker()
{
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

bool ReplaceWorker::StartReplace(std::vector<ChosenRows> rows,
                                 std::shared_ptr<const ReplacePreview> preview,
                                 ReplaceJournal* journal)
{
    // busy_ lasts until TakeOutcome, not until the thread ends, so a new run cannot overwrite an
    // outcome still waiting.
    if (busy_ || preview == nullptr)
        return false;
    if (thread_.joinable())
        thread_.join();  // it ended already: its outcome was taken
    busy_ = true;
    undoing_ = false;
    files_done_ = 0;
    files_total_ = rows.size();
    {
        // Before the thread starts, so that the list cannot empty before it reads the rows.
        std::lock_guard lock(rows_mutex_);
        reading_rows_ = true;
    }
    thread_ = std::jthread(
        [this, rows = std::move(rows), preview = std::move(preview),
         journal](std::stop_token stop) { Finish(RunReplace(rows, *preview, journal, stop)); });
    return true;
}

ReplaceOutcome ReplaceWorker::RunReplace(const std::vector<ChosenRows>& rows,
                                         const ReplacePreview& preview, ReplaceJournal* journal,
                                         std::stop_token stop)
{
    const std::vector<FileEdit> files = ReadRows(rows, preview, stop);
    RowsRead();
    ReplaceOutcome outcome;
    // No edits for a non-empty choice, without a stop, means ReadRows had no searcher or ran out
    // of memory: nothing is written and each chosen file counts as failed.
    if (files.empty() && !rows.empty() && !stop.stop_requested()) {
        outcome.write_failed = rows.size();
        outcome.failures.push_back({"", "out of memory"});
        return outcome;
    }
    // The counter makes two passes: files read up to here, files done by the batch from here.
    files_done_.store(0, std::memory_order_relaxed);
    ReplaceBatch batch(preview.replacement(), journal, BatchOptions::FromEnvironment());
    outcome = batch.Run(files, stop, [this](size_t done, size_t total) {
        files_done_.store(done, std::memory_order_relaxed);
        files_total_.store(total, std::memory_order_relaxed);
    });
    // The files a stop left unread were not reached either.
    outcome.not_reached += rows.size() - files.size();
    // With 10 files chosen and a stop after 4 were read, 6 more count as not reached and the run
    // as cancelled, whatever the batch reports.
    outcome.cancelled = outcome.cancelled || files.size() < rows.size();
    return outcome;
}

std::vector<FileEdit> ReplaceWorker::ReadRows(const std::vector<ChosenRows>& rows,
                                              const ReplacePreview& preview, std::stop_token stop)
{
    std::vector<FileEdit> files;
    try {
        const std::unique_ptr<trovex::match::Matcher> matcher = preview.searched().NewMatcher();
        const std::unique_ptr<trovex::match::FileSearcher> searcher =
            matcher != nullptr ? matcher->NewSearcher() : nullptr;
        if (searcher == nullptr)
            return files;
        files.reserve(rows.size());
        for (const ChosenRows& file : rows) {
            if (stop.stop_requested())
                break;
            files.push_back(edit_from_rows(file.file_row, file.hit_rows, *searcher));
            files_done_.store(files.size(), std::memory_order_relaxed);
        }
    } catch (const std::bad_alloc&) {
        // A partial list would look like a stop after those files; an empty one lets RunReplace
        // report the failure.
        files.clear();
    }
    return files;
}

void ReplaceWorker::RowsRead()
{
    {
        // The flag changes under the mutex, so a waiter between its test and its sleep cannot miss
        // the notify.
        std::lock_guard lock(rows_mutex_);
        reading_rows_ = false;
    }
    rows_read_.notify_all();
}

void ReplaceWorker::WaitUntilRowsRead()
{
    std::unique_lock lock(rows_mutex_);
    rows_read_.wait(lock, [this] { return !reading_rows_; });
}

bool ReplaceWorker::StartUndo(ReplaceJournal* journal)
{
    if (busy_ || journal == nullptr)
        return false;
    if (thread_.joinable())
        thread_.join();
    busy_ = true;
    undoing_ = true;
    files_done_ = 0;
    files_total_ = 0;
    // The stop token is not used, so an undo runs to its end even after Cancel.
    thread_ = std::jthread([this, journal](std::stop_token) { Finish(journal->UndoLast()); });
    return true;
}

void ReplaceWorker::Finish(Outcome outcome)
{
    {
        // Stored before the message goes out, so the window finds it when it reacts.
        std::lock_guard lock(outcome_mutex_);
        outcome_ = std::move(outcome);
    }
    window_->PostMessage(done_what_);
}

void ReplaceWorker::Cancel()
{
    if (busy_)
        thread_.request_stop();
}

void ReplaceWorker::Progress(size_t* files_done, size_t* files_total) const
{
    *files_done = files_done_.load(std::memory_order_relaxed);
    *files_total = files_total_.load(std::memory_order_relaxed);
}

std::optional<ReplaceWorker::Outcome> ReplaceWorker::TakeOutcome()
{
    std::optional<Outcome> taken;
    {
        std::lock_guard lock(outcome_mutex_);
        // A plain move would leave the optional engaged, and a second call would take a moved-from
        // outcome.
        taken = std::exchange(outcome_, std::nullopt);
    }
    if (taken)
        busy_ = false;
    return taken;
}
