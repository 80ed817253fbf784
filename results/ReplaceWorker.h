#pragma once
// Runs a replace batch or an undo off the window's thread, one at a time, so the window (and the
// GUI) never wait for the files: the window starts it, reads its progress when the status line
// refreshes, may cancel it, and takes its outcome when the worker's done message arrives.
//
// Threads: Start*, Cancel, Busy, Progress and TakeOutcome on the result window's thread; the
// batch on the worker's own thread, which posts `done_what` to the window when it ends. The
// outcome is handed over under an internal mutex; the progress counters are atomic.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <variant>
#include <vector>

#include "results/ReplacePreview.h"
#include "search/edit/ReplaceBatch.h"
#include "search/edit/ReplaceJournal.h"

class BLooper;

class ReplaceWorker {
  public:
    using Outcome = std::variant<trovex::edit::ReplaceOutcome, trovex::edit::UndoOutcome>;

    // `window` (not owned) outlives the worker and hears `done_what` when a run ends.
    ReplaceWorker(BLooper* window, uint32_t done_what);
    ~ReplaceWorker();  // cancels a run and waits for it (its files end wholly old or new)

    // False when a run is under way. `journal` (not owned) outlives the run.
    bool StartReplace(std::vector<trovex::edit::FileEdit> files,
                      std::shared_ptr<const ReplacePreview> preview,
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

  private:
    void Finish(Outcome outcome);

    BLooper* window_;  // not owned
    const uint32_t done_what_;
    bool busy_ = false;     // window thread
    bool undoing_ = false;  // window thread
    std::atomic<size_t> files_done_{0};
    std::atomic<size_t> files_total_{0};
    std::mutex outcome_mutex_;
    std::optional<Outcome> outcome_;  // guarded by outcome_mutex_
    std::jthread thread_;             // the last run's; joined before the next starts
};
