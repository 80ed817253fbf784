// The undo of the last batch: every file that still holds what was written gets its old bytes
// back, as a batch writes (new files, one sync, the renames, the folders).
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

bool ReplaceJournal::State::HoldsWritten(const Entry& entry, bool* untouched) const
{
    struct stat st {};
    *untouched = false;
    if (!entry.written || stat(entry.path.c_str(), &st) != 0) {
        return false;
    }
    const source::FileStamp now = source::FileStamp::Of(st);
    if (now.device == entry.old_device && now.inode == entry.old_inode) {
        *untouched = true;
        return false;
    }
    const source::FileStamp& w = entry.written_stamp;
    if (now.device == w.device && now.inode == w.inode && now.size == w.size &&
        now.mtime_ns == w.mtime_ns) {
        return true;
    }
    // Saved again by a program that writes a new file: the same bytes still count.
    if (now.size != w.size) {
        return false;
    }
    const int fd = open(entry.path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string bytes;
    const bool read = fd >= 0 && fo::ReadAll(fd, &bytes, static_cast<size_t>(st.st_size));
    if (fd >= 0) {
        close(fd);
    }
    return read && ContentHash(bytes.data(), bytes.size()) == entry.hash;
}

bool ReplaceJournal::State::RestoreInto(size_t index, const std::string& temp,
                                        std::string* reason) const
{
    const Entry& entry = entries[index];
    const std::string old_name = OldName(index);
    // The kept file is the old file itself: linked back, it is the same file, mode and all. Its
    // times become now, so that what was built from the replaced text counts as stale.
    if (!entry.copied && link(old_name.c_str(), temp.c_str()) == 0) {
        utimensat(AT_FDCWD, temp.c_str(), nullptr, 0);
        return true;
    }
    const int from = open(old_name.c_str(), O_RDONLY | O_CLOEXEC);
    const int to =
        from < 0 ? -1 : open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool done = to >= 0 && fo::CopyBytes(from, to) && fo::CopyExtendedAttributes(from, to);
    int error = errno;
    if (done) {
        if (fchown(to, entry.uid, entry.gid) != 0 &&
            fchown(to, static_cast<uid_t>(-1), entry.gid) != 0) {
            // Not ours to give away: the file stays the runner's, as an editor would leave it.
        }
        done = fchmod(to, entry.mode) == 0;
        error = errno;
    }
    if (to >= 0) {
        close(to);
    }
    if (from >= 0) {
        close(from);
    }
    if (!done) {
        *reason = fo::Reason("restore", error);
    }
    return done;
}

UndoOutcome ReplaceJournal::UndoLast()
{
    UndoOutcome outcome;
    State& s = *state_;
    std::string reason;
    if (!s.Lock(&reason)) {
        outcome.failures.push_back({s.folder, reason});
        return outcome;
    }
    s.Load();
    if (!s.complete) {
        s.RemoveTemps();
    }
    // Every new file first, then one sync, then the renames, then the folders: as the batch.
    const std::vector<State::Restored> restored = s.WriteRestored(&outcome);
    if (s.syncs) {
        State::SyncFileSystems(restored);
    }
    s.RenameRestored(restored, &outcome);
    s.Clear();
    s.Unlock();
    return outcome;
}

std::vector<ReplaceJournal::State::Restored>
ReplaceJournal::State::WriteRestored(UndoOutcome* outcome)
{
    std::vector<Restored> restored;
    std::string reason;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        bool untouched = false;
        if (!HoldsWritten(entry, &untouched)) {
            outcome->not_restored += entry.written && !untouched ? 1 : 0;
            continue;
        }
        const std::string temp = fo::FolderOf(entry.path) + "/.trovex-undo-" +
                                 std::to_string(getpid()) + "-" + std::to_string(i) + ".tmp";
        Append("U " + std::to_string(i) + " " + Field(temp) + "\n");
        if (!RestoreInto(i, temp, &reason)) {
            unlink(temp.c_str());
            ++outcome->not_restored;
            outcome->failures.push_back({entry.path, reason});
            continue;
        }
        struct stat st {};
        const uint64_t device = stat(temp.c_str(), &st) == 0 ? st.st_dev : 0;
        restored.push_back({i, temp, device});
    }
    return restored;
}

void ReplaceJournal::State::SyncFileSystems(const std::vector<Restored>& restored)
{
    std::map<uint64_t, std::string> devices;  // one folder on each
    for (const Restored& file : restored) {
        devices.emplace(file.device, fo::FolderOf(file.temp));
    }
    for (const auto& [device, folder] : devices) {
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            syncfs(fd);
            close(fd);
        }
    }
}

void ReplaceJournal::State::RenameRestored(const std::vector<Restored>& restored,
                                           UndoOutcome* outcome)
{
    std::set<std::string> folders;
    for (const Restored& file : restored) {
        const Entry& entry = entries[file.index];
        bool untouched = false;
        if (!HoldsWritten(entry, &untouched) ||
            rename(file.temp.c_str(), entry.path.c_str()) != 0) {
            outcome->failures.push_back({entry.path, fo::Reason("rename", errno)});
            unlink(file.temp.c_str());
            ++outcome->not_restored;
            continue;
        }
        ++outcome->restored;
        folders.insert(fo::FolderOf(entry.path));
    }
    if (syncs) {
        for (const std::string& folder : folders) {
            fo::SyncFolder(folder);
        }
    }
}

}  // namespace trovex::edit
