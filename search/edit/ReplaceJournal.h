#pragma once
// Threads: one thread at a time per object. Two processes share a state folder safely: a batch or
// an undo holds the folder's lock (flock) while it runs; one that cannot take it fails.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "search/edit/FileEdit.h"
#include "search/source/FileStamp.h"

namespace trovex::edit {

// What an undo did.
struct UndoOutcome {
    uint64_t restored = 0;
    // Files that no longer hold what the batch wrote (edited, removed or replaced since), or could
    // not be put back (one reason each in `failures`): left as they are.
    uint64_t not_restored = 0;
    std::vector<ReplaceFailure> failures;
};

// What the recovery at start found.
struct RecoveryOutcome {
    uint64_t temp_files_removed = 0;  // new files a batch that stopped dead left unrenamed
    bool interrupted = false;         // the last batch did not finish
    bool undo_offered = false;        // UndoLast has files to put back
};

// The journal of the last replace batch: the old files (hard links where the file system allows,
// copies otherwise) and what was written in their place, kept until the next batch begins. It is
// a folder `replace` under the state folder, with a manifest the batch appends to and syncs
// before it renames anything, so that it survives a crash and a restart.
//
// A program calls Recover once at start (it removes the new files a killed batch left behind, and
// tells whether an undo is there to offer), then UndoLast when asked.
class ReplaceJournal {
  public:
    // $XDG_STATE_HOME/trovex, or ~/.local/state/trovex when it is not set or not absolute.
    static std::string DefaultStateFolder();

    // The state folder is made when it is first needed.
    explicit ReplaceJournal(std::string state_folder);
    ~ReplaceJournal();

    ReplaceJournal(const ReplaceJournal&) = delete;
    ReplaceJournal& operator=(const ReplaceJournal&) = delete;

    RecoveryOutcome Recover();
    // Whether the last batch left files to put back (after Recover or a batch of this object).
    bool CanUndo();
    // Puts back the old version of every file that still holds what the last batch wrote (same
    // file and stamp, or the same bytes), durably, in one batch like the replace; counts the
    // others. The journal is empty afterwards.
    UndoOutcome UndoLast();

    // --- Used by ReplaceBatch. ---
    // Drops the last batch's journal and starts a new one; false with *reason when the folder
    // cannot be made or is locked by another process.
    bool BeginBatch(std::string* reason);
    // Keeps the old file `path` (its stamp `old`, its open descriptor `fd`) and records the new
    // file's name before it is made; returns the entry's index, or -1 with *reason.
    int64_t KeepOld(const std::string& path, const std::string& temp_path, int fd,
                    const source::FileStamp& old, std::string* reason);
    // Records what entry `index` wrote: the new file's stamp and its bytes' hash.
    bool RecordWritten(int64_t index, const source::FileStamp& written, uint64_t hash,
                       std::string* reason);
    // Makes everything recorded durable (before the renames): the manifest, and the file system
    // the journal is on (syncfs), so that a batch whose new files share it needs no other sync.
    bool Sync(std::string* reason);
    // The device the journal is on (valid after BeginBatch).
    uint64_t device() const;
    // Whether Sync, EndBatch and UndoLast sync at all (off only to measure what the syncs cost).
    void set_syncs(bool syncs);
    // Marks the batch complete (after the renames and the folder syncs).
    void EndBatch();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The hash the journal compares contents by.
uint64_t ContentHash(const char* data, size_t size);

}  // namespace trovex::edit
