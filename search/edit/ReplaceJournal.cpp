/*
 * Keeps what is needed to put a replaced file back: the old file under the journal folder, and
 * manifest lines telling what took its place. A batch runs BeginBatch, then KeepOld and
 * RecordWritten per file, Sync before the renames and EndBatch after them. Each file is known by
 * its index in the entries, which names its old copy and ties its K line to its W line. The folder
 * lock is held from BeginBatch to EndBatch, or to the destructor when a batch is given up.
 */
#include "search/edit/ReplaceJournal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>

#include "search/edit/FileOps.h"
#include "search/edit/JournalState.h"

namespace trovex::edit {

namespace fo = file_ops;
using namespace journal_format;

// Mixes the size into the seed, then takes 8 bytes at a time: 20 bytes make two words and four
// single tail bytes. Words are read in the machine's byte order, so a hash is comparable only
// between machines of the same order.
uint64_t ContentHash(const char* data, size_t size)
{
    // FNV-1a over 8-byte words, then the tail: enough to tell a file's bytes from others'.
    uint64_t hash = 0xcbf29ce484222325ULL ^ size;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word = 0;
        __builtin_memcpy(&word, data + i, 8);
        hash = (hash ^ word) * 0x100000001b3ULL;
        // The multiplication carries changes only towards the high bits; this brings them back
        // down to the low ones.
        hash ^= hash >> 29;
    }
    for (; i < size; ++i) {
        hash = (hash ^ static_cast<unsigned char>(data[i])) * 0x100000001b3ULL;
    }
    return hash;
}

std::string ReplaceJournal::DefaultStateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        return std::string(state) + "/trovex";
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/state/trovex";
}

ReplaceJournal::ReplaceJournal(std::string state_folder) : state_(std::make_unique<State>())
{
    state_->state_folder = std::move(state_folder);
    state_->folder = state_->state_folder + "/replace";
}

// Releases the lock of a batch that never reached EndBatch, without writing the E line that marks
// it complete.
ReplaceJournal::~ReplaceJournal()
{
    state_->Unlock();
}

uint64_t ReplaceJournal::device() const
{
    return state_->device;
}

void ReplaceJournal::set_syncs(bool syncs)
{
    state_->syncs = syncs;
}

RecoveryOutcome ReplaceJournal::Recover()
{
    RecoveryOutcome outcome;
    std::string reason;
    if (!state_->Lock(&reason)) {
        return outcome;  // another process is in a batch: its files are not ours to clean
    }
    state_->Load();
    outcome.interrupted = !state_->complete;
    if (outcome.interrupted) {
        outcome.temp_files_removed = state_->RemoveTemps();
    }
    // Once one entry is found to hold what was written, the `||` skips the check for the rest.
    for (const State::Entry& entry : state_->entries) {
        bool untouched = false;
        outcome.undo_offered = outcome.undo_offered || state_->HoldsWritten(entry, &untouched);
    }
    state_->Unlock();
    return outcome;
}

// Looks only at the recorded flags, not at the files as Recover does, so a true answer does not
// promise that a file can still be restored.
bool ReplaceJournal::CanUndo()
{
    if (!state_->loaded) {
        state_->Load();
    }
    for (const State::Entry& entry : state_->entries) {
        if (entry.written) {
            return true;
        }
    }
    return false;
}

bool ReplaceJournal::BeginBatch(std::string* reason)
{
    if (!state_->Lock(reason)) {
        return false;
    }
    // Only after the lock is taken: the journal cleared here might otherwise be in use by another
    // process. Marking it loaded then keeps CanUndo from reading it again from disk.
    state_->Clear();
    state_->loaded = true;
    state_->complete = false;
    return true;
}

int64_t ReplaceJournal::KeepOld(const std::string& path, const std::string& temp_path, int fd,
                                const source::FileStamp& old, std::string* reason)
{
    State& s = *state_;
    const size_t index = s.entries.size();
    const std::string old_name = s.OldName(index);
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        *reason = fo::Reason("journal", errno);
        return -1;
    }
    // The open file itself, not whatever the path names by now.
    const std::string by_fd = "/proc/self/fd/" + std::to_string(fd);
    bool copied = false;
    // AT_SYMLINK_FOLLOW makes the link point to the open file behind the /proc entry, not to that
    // entry itself. A hard link cannot cross file systems, so a journal on another one takes the
    // copy below.
    if (linkat(AT_FDCWD, by_fd.c_str(), AT_FDCWD, old_name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        copied = true;
        const int copy = open(old_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const bool done =
            copy >= 0 && fo::CopyBytes(fd, copy) && fo::CopyExtendedAttributes(fd, copy);
        // Saved at once, since close and unlink may change errno before the reason is built.
        const int error = errno;
        if (copy >= 0) {
            close(copy);
        }
        if (!done) {
            unlink(old_name.c_str());
            *reason = fo::Reason("journal copy", error);
            return -1;
        }
    }
    State::Entry entry;
    entry.path = path;
    entry.temp = temp_path;
    entry.old_device = old.device;
    entry.old_inode = old.inode;
    entry.copied = copied;
    // Drops the file type and keeps the permission, setuid, setgid and sticky bits. A copy is made
    // as 0600, so the original mode has to be recorded here; the manifest holds it in decimal,
    // 0644 as 420.
    entry.mode = st.st_mode & 07777;
    entry.uid = st.st_uid;
    entry.gid = st.st_gid;
    s.Append("K " + std::to_string(index) + " " + std::to_string(old.device) + " " +
             std::to_string(old.inode) + (copied ? " 1 " : " 0 ") + std::to_string(entry.mode) +
             " " + std::to_string(entry.uid) + " " + std::to_string(entry.gid) + " " + Field(path) +
             " " + Field(temp_path) + "\n");
    if (s.manifest_fd < 0) {
        *reason = fo::Reason("journal manifest", errno);
        return -1;
    }
    // Added only once the manifest is known to be open, so that a failed call leaves no entry in
    // memory and the next one gets the same index.
    s.entries.push_back(std::move(entry));
    return static_cast<int64_t>(index);
}

bool ReplaceJournal::RecordWritten(int64_t index, const source::FileStamp& written, uint64_t hash,
                                   std::string* reason)
{
    State& s = *state_;
    if (index < 0 || static_cast<size_t>(index) >= s.entries.size()) {
        *reason = "journal: no such entry";
        return false;
    }
    State::Entry& entry = s.entries[static_cast<size_t>(index)];
    // Set when the result is recorded, whether or not the rename has happened yet.
    entry.written = true;
    entry.written_stamp = written;
    entry.hash = hash;
    s.Append("W " + std::to_string(index) + " " + std::to_string(written.device) + " " +
             std::to_string(written.inode) + " " + std::to_string(written.size) + " " +
             std::to_string(written.mtime_ns) + " " + std::to_string(hash) + "\n");
    return true;
}

bool ReplaceJournal::Sync(std::string* reason)
{
    State& s = *state_;
    if (!s.syncs || s.manifest_fd < 0) {
        return true;
    }
    // The manifest's data goes first, then the whole file system it lies on, which covers copied
    // old files, then the folder that holds their names. The first failure stops the chain and
    // fails the call.
    if (fdatasync(s.manifest_fd) != 0 || syncfs(s.manifest_fd) != 0 || !fo::SyncFolder(s.folder)) {
        *reason = fo::Reason("journal sync", errno);
        return false;
    }
    return true;
}

void ReplaceJournal::EndBatch()
{
    // Appended last, so a manifest without it tells of a batch that did not finish. The lock is
    // given up only after this line is written.
    state_->Append("E\n");
    if (state_->syncs && state_->manifest_fd >= 0) {
        fdatasync(state_->manifest_fd);
    }
    state_->complete = true;
    state_->Unlock();
}

}  // namespace trovex::edit
