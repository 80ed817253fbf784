#include "results/ReplaceWorker.h"

#include <utility>

#include "platform/appkit/BLooper.h"

using trovex::edit::BatchOptions;
using trovex::edit::FileEdit;
using trovex::edit::ReplaceBatch;
using trovex::edit::ReplaceJournal;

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

bool ReplaceWorker::StartReplace(std::vector<FileEdit> files,
                                 std::shared_ptr<const ReplacePreview> preview,
                                 ReplaceJournal* journal)
{
    if (busy_ || preview == nullptr)
        return false;
    if (thread_.joinable())
        thread_.join();  // it ended already: its outcome was taken
    busy_ = true;
    undoing_ = false;
    files_done_ = 0;
    files_total_ = files.size();
    thread_ = std::jthread([this, files = std::move(files), preview = std::move(preview),
                            journal](std::stop_token stop) {
        ReplaceBatch batch(preview->replacement(), journal, BatchOptions::FromEnvironment());
        Finish(batch.Run(files, stop, [this](size_t done, size_t total) {
            files_done_.store(done, std::memory_order_relaxed);
            files_total_.store(total, std::memory_order_relaxed);
        }));
    });
    return true;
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
    thread_ = std::jthread([this, journal](std::stop_token) { Finish(journal->UndoLast()); });
    return true;
}

void ReplaceWorker::Finish(Outcome outcome)
{
    {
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
        taken = std::exchange(outcome_, std::nullopt);
    }
    if (taken)
        busy_ = false;
    return taken;
}
