#pragma once
// Runs a replace batch or an undo off the window's thread, one at a time, so the window (and the
// GUI) never wait for the files: the window starts it, reads its progress when the status line
// refreshes, may cancel it, and takes its outcome when the worker's done message arrives.
//
// Threads: Start*, Cancel, Busy, Progress and TakeOutcome on the result window's thread; the
// batch on the worker's own thread, which posts `done_what` to the window when it ends. The
// worker first reads the chosen rows of the match list into the batch's edits (reading a file
// again where a row cannot give its hit), so the window never waits for a file: whoever empties
// the result list waits for that (WaitUntilRowsRead, any thread) before the rows' entries may
// go. The outcome and the reading flag are handed over under internal mutexes; the progress
// counters are atomic.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <variant>
#include <vector>

#include "results/ReplacePreview.h"
#include "results/RowEdits.h"
#include "search/edit/ReplaceBatch.h"
#include "search/edit/ReplaceJournal.h"

class BLooper;

class ReplaceWorker {
  public:
    using Outcome = std::variant<trovex::edit::ReplaceOutcome, trovex::edit::UndoOutcome>;

    // `window` (not owned) outlives the worker and hears `done_what` when a run ends.
    ReplaceWorker(BLooper* window, uint32_t done_what);
    ~ReplaceWorker();  // cancels a run and waits for it (its files end wholly old or new)

    // Replaces the hits of `rows`, found with the matcher of the search `preview` replaces. False
    // when a run is under way. `journal` (not owned) outlives the run.
    bool StartReplace(std::vector<ChosenRows> rows, std::shared_ptr<const ReplacePreview> preview,
                      trovex::edit::ReplaceJournal* journal);
    bool StartUndo(trovex::edit::ReplaceJournal* journal);
    // Asks the run to stop between files.
    void Cancel();
    // A run is under way (its outcome not yet taken).
    bool Busy() const { return busy_; }
    bool Undoing() const { return undoing_; }
    void Progress(size_t* files_done, size_t* files_total) const;
    // The outcome of the run that ended; empty while one runs or after it was taken.
    std::optional<Outcome> TakeOutcome();
    // Returns once the run under way, if any, has read the rows it was handed: from then on it
    // reads no entry of the match list. The caller must not hold what the run waits for (it
    // takes no lock of the window's).
    void WaitUntilRowsRead();

  private:
    void Finish(Outcome outcome);
    // The worker thread's replace: the rows' edits, then the batch.
    trovex::edit::ReplaceOutcome RunReplace(const std::vector<ChosenRows>& rows,
                                            const ReplacePreview& preview,
                                            trovex::edit::ReplaceJournal* journal,
                                            std::stop_token stop);
    // The edits of `rows`, in order, up to a stop; counts the rows read in files_done_.
    std::vector<trovex::edit::FileEdit> ReadRows(const std::vector<ChosenRows>& rows,
                                                 const ReplacePreview& preview,
                                                 std::stop_token stop);
    void RowsRead();

    BLooper* window_;  // not owned
    const uint32_t done_what_;
    bool busy_ = false;     // window thread
    bool undoing_ = false;  // window thread
    std::atomic<size_t> files_done_{0};
    std::atomic<size_t> files_total_{0};
    std::mutex outcome_mutex_;
    std::optional<Outcome> outcome_;  // guarded by outcome_mutex_
    std::mutex rows_mutex_;
    std::condition_variable rows_read_;
    bool reading_rows_ = false;  // guarded by rows_mutex_
    std::jthread thread_;        // the last run's; joined before the next starts
};
