#pragma once
// The journal's own state, shared by its parts: ReplaceJournal.cpp (what a batch records),
// JournalState.cpp (the folder, its lock and the manifest) and JournalUndo.cpp (the undo).
// Threads: as ReplaceJournal, one thread at a time.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/edit/ReplaceJournal.h"
#include "search/source/FileStamp.h"

namespace trovex::edit {

namespace journal_format {

// The manifest's records, one a line, strings as <length>:<bytes> so that any path fits:
//   K index old-device old-inode copied mode uid gid path temp   the old file is kept
//   W index device inode size mtime hash                          the new file is written
//   U index temp                                                  an undo's new file is named
//   E                                                             the batch or undo is complete
inline constexpr char kManifest[] = "manifest";

// A string field: <length>:<bytes>.
std::string Field(const std::string& text);
// Reads the next space-separated field of `line` from *at; strings in <length>:<bytes> form.
bool NextField(std::string_view line, size_t* at, std::string* out);
uint64_t Number(const std::string& field);

}  // namespace journal_format

struct ReplaceJournal::State {
    struct Entry {
        std::string path;
        std::string temp;
        std::string undo_temp;
        uint64_t old_device = 0;
        uint64_t old_inode = 0;
        bool copied = false;
        mode_t mode = 0;
        uid_t uid = 0;
        gid_t gid = 0;
        bool written = false;
        source::FileStamp written_stamp;
        uint64_t hash = 0;
    };

    std::string state_folder;
    std::string folder;  // state_folder/replace
    int lock_fd = -1;
    int manifest_fd = -1;
    uint64_t device = 0;
    bool syncs = true;
    bool loaded = false;
    bool complete = true;
    std::vector<Entry> entries;

    std::string OldName(size_t index) const { return folder + "/" + std::to_string(index); }
    bool MakeFolders(std::string* reason);
    bool Lock(std::string* reason);
    void Unlock();
    void Load();
    // Reads the record at *at of the manifest `text` into *kind and *fields; false at its end or
    // at a record a crash cut off.
    static bool NextRecord(std::string_view text, size_t* at, std::string* kind,
                           std::vector<std::string>* fields);
    // Applies one record read back to the entries.
    void ApplyRecord(const std::string& kind, const std::vector<std::string>& fields);
    void Append(const std::string& record);
    void Clear();
    // Whether entry's file is what the batch wrote; *untouched when it is still the old one.
    bool HoldsWritten(const Entry& entry, bool* untouched) const;
    // Makes `temp` a new file with the old bytes, mode, owner and attributes of entry `index`.
    bool RestoreInto(size_t index, const std::string& temp, std::string* reason) const;
    // Removes the new files a batch or undo that stopped dead left unrenamed.
    uint64_t RemoveTemps();

    // An undo's new file, holding an old file's bytes, before its rename.
    struct Restored {
        size_t index;  // of its entry
        std::string temp;
        uint64_t device;  // of the file system it is on; 0 when not known
    };
    // The undo's first step: a new file for every entry that still holds what was written.
    std::vector<Restored> WriteRestored(UndoOutcome* outcome);
    // Its second: one sync of each file system the new files are on.
    static void SyncFileSystems(const std::vector<Restored>& restored);
    // Its last: the renames over the files still as written, then their folders synced.
    void RenameRestored(const std::vector<Restored>& restored, UndoOutcome* outcome);
};

}  // namespace trovex::edit
