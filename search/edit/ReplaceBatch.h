#pragma once
// Threads: Run is called by one thread (not the GUI's); it calls `progress` on that thread. The
// stop token may be requested from any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "search/edit/FileEdit.h"

namespace trovex::edit {

class Replacement;
class ReplaceJournal;

// How the new files are made durable before the renames. The syncs are the default; kNone is for
// measuring what they cost (TROVEX_REPLACE_SYNC=none|fdatasync|syncfs sets it, see
// FromEnvironment).
enum class SyncMode { kSyncfs, kFdatasync, kNone };

struct BatchOptions {
    SyncMode sync = SyncMode::kSyncfs;
    // Files prepared (new file written, not yet renamed) before they are synced and renamed
    // together: it bounds the temporary files a cancel or a crash can leave to clean up.
    size_t files_per_round = 8192;
    static BatchOptions FromEnvironment();
};

// Replaces the chosen hits of a list of files, never losing a byte:
// - each file's bytes are read whole and checked against the stamp and the hits' texts;
// - the new text is written whole into a new file in the same folder (owner, group, mode and
//   extended attributes copied), never by truncating the old one;
// - the old file is kept in the journal, which is synced before any rename;
// - the new files' data is synced once, then each is renamed over its old file, then each folder
//   touched is synced once;
// - a symlink stays a link: its target is written.
// Every byte outside a replaced range stays: line ends of every kind, a missing final newline, a
// byte-order mark, bytes that are not UTF-8; a UTF-16 file (LE or BE, with its byte-order mark) is
// decoded, replaced and encoded back the same way.
// A stop is honoured between files: the files already prepared are finished (each file ends
// wholly old or wholly new), the rest are not_reached.
class ReplaceBatch {
  public:
    using Progress = std::function<void(size_t files_done, size_t files_total)>;

    // Neither is owned; both must outlive the batch. journal may be null (no undo).
    ReplaceBatch(const Replacement& replacement, ReplaceJournal* journal,
                 BatchOptions options = {});

    // `progress` (may be empty) is called after each file.
    ReplaceOutcome Run(const std::vector<FileEdit>& files, std::stop_token stop,
                       const Progress& progress = {});

  private:
    const Replacement& replacement_;
    ReplaceJournal* journal_;
    BatchOptions options_;
};

}  // namespace trovex::edit
