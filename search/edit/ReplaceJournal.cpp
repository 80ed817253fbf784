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

namespace trovex::edit {

namespace fo = file_ops;

namespace {

// The manifest's records, one a line, strings as <length>:<bytes> so that any path fits:
//   K index old-device old-inode copied mode uid gid path temp   the old file is kept
//   W index device inode size mtime hash                          the new file is written
//   U index temp                                                  an undo's new file is named
//   E                                                             the batch or undo is complete
constexpr char kManifest[] = "manifest";

std::string Field(const std::string& text)
{
    return std::to_string(text.size()) + ":" + text;
}

// Reads the next space-separated field of `line` from *at; strings in <length>:<bytes> form.
bool NextField(std::string_view line, size_t* at, std::string* out)
{
    while (*at < line.size() && line[*at] == ' ') {
        ++*at;
    }
    const size_t end = line.find_first_of(" :\n", *at);
    if (end == std::string_view::npos || line[end] != ':') {
        const size_t stop = end == std::string_view::npos ? line.size() : end;
        out->assign(line.substr(*at, stop - *at));
        *at = stop;
        return !out->empty();
    }
    const size_t length =
        std::strtoull(std::string(line.substr(*at, end - *at)).c_str(), nullptr, 10);
    if (end + 1 + length > line.size()) {
        return false;
    }
    out->assign(line.substr(end + 1, length));
    *at = end + 1 + length;
    return true;
}

uint64_t Number(const std::string& field)
{
    return std::strtoull(field.c_str(), nullptr, 10);
}

}  // namespace

uint64_t ContentHash(const char* data, size_t size)
{
    // FNV-1a over 8-byte words, then the tail: enough to tell a file's bytes from others'.
    uint64_t hash = 0xcbf29ce484222325ULL ^ size;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word = 0;
        __builtin_memcpy(&word, data + i, 8);
        hash = (hash ^ word) * 0x100000001b3ULL;
        hash ^= hash >> 29;
    }
    for (; i < size; ++i) {
        hash = (hash ^ static_cast<unsigned char>(data[i])) * 0x100000001b3ULL;
    }
    return hash;
}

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

bool ReplaceJournal::State::MakeFolders(std::string* reason)
{
    // Each missing parent of the state folder (~/.local/state may not exist yet).
    for (size_t slash = 1; slash != std::string::npos;) {
        slash = folder.find('/', slash + 1);
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *reason = fo::Reason("journal folder " + part, errno);
            return false;
        }
    }
    return true;
}

bool ReplaceJournal::State::Lock(std::string* reason)
{
    if (lock_fd >= 0) {
        return true;
    }
    if (!MakeFolders(reason)) {
        return false;
    }
    const std::string lock_path = state_folder + "/replace.lock";
    lock_fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd < 0) {
        *reason = fo::Reason("journal lock", errno);
        return false;
    }
    if (flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
        *reason = "another replace or undo is running";
        close(lock_fd);
        lock_fd = -1;
        return false;
    }
    struct stat st {};
    device = fstat(lock_fd, &st) == 0 ? st.st_dev : 0;
    return true;
}

void ReplaceJournal::State::Unlock()
{
    if (manifest_fd >= 0) {
        close(manifest_fd);
        manifest_fd = -1;
    }
    if (lock_fd >= 0) {
        close(lock_fd);
        lock_fd = -1;
    }
}

void ReplaceJournal::State::Load()
{
    loaded = true;
    entries.clear();
    complete = true;
    const int fd = open((folder + "/" + kManifest).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    std::string text;
    const bool read = fo::ReadAll(fd, &text, 1 << 16);
    close(fd);
    if (!read) {
        return;
    }
    complete = false;
    std::string kind;
    std::vector<std::string> fields(10);
    for (size_t at = 0; at < text.size() && NextRecord(text, &at, &kind, &fields);) {
        ApplyRecord(kind, fields);
    }
}

bool ReplaceJournal::State::NextRecord(std::string_view text, size_t* at, std::string* kind,
                                       std::vector<std::string>* fields)
{
    // A record ends at the newline after its last field; a record cut off by a crash is the
    // last one and is dropped.
    if (!NextField(text, at, kind)) {
        return false;
    }
    const size_t count = *kind == "K" ? 9 : *kind == "W" ? 6 : *kind == "U" ? 2 : 0;
    for (size_t i = 0; i < count; ++i) {
        if (!NextField(text, at, &(*fields)[i])) {
            return false;
        }
    }
    if (*at >= text.size() || text[*at] != '\n') {
        return false;
    }
    ++*at;
    return true;
}

void ReplaceJournal::State::ApplyRecord(const std::string& kind, const std::vector<std::string>& f)
{
    const size_t index = kind == "E" ? 0 : Number(f[0]);
    if (kind == "E") {
        complete = true;
    } else if (kind == "K" && index == entries.size()) {
        Entry entry;
        entry.old_device = Number(f[1]);
        entry.old_inode = Number(f[2]);
        entry.copied = f[3] == "1";
        entry.mode = static_cast<mode_t>(Number(f[4]));
        entry.uid = static_cast<uid_t>(Number(f[5]));
        entry.gid = static_cast<gid_t>(Number(f[6]));
        entry.path = f[7];
        entry.temp = f[8];
        entries.push_back(std::move(entry));
    } else if (kind == "W" && index < entries.size()) {
        Entry& entry = entries[index];
        entry.written = true;
        entry.written_stamp.device = Number(f[1]);
        entry.written_stamp.inode = Number(f[2]);
        entry.written_stamp.size = static_cast<int64_t>(Number(f[3]));
        entry.written_stamp.mtime_ns = static_cast<int64_t>(Number(f[4]));
        entry.hash = Number(f[5]);
    } else if (kind == "U" && index < entries.size()) {
        entries[index].undo_temp = f[1];
    }
}

void ReplaceJournal::State::Append(const std::string& record)
{
    if (manifest_fd < 0) {
        manifest_fd = open((folder + "/" + kManifest).c_str(),
                           O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
    if (manifest_fd >= 0) {
        fo::WriteAll(manifest_fd, record);
    }
}

void ReplaceJournal::State::Clear()
{
    if (manifest_fd >= 0) {
        close(manifest_fd);
        manifest_fd = -1;
    }
    // The manifest goes first: a journal cut short by a crash here is simply empty.
    unlink((folder + "/" + kManifest).c_str());
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                unlink((folder + "/" + name).c_str());
            }
        }
        closedir(dir);
    }
    entries.clear();
    complete = true;
}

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

uint64_t ReplaceJournal::State::RemoveTemps()
{
    uint64_t removed = 0;
    std::set<std::string> folders;
    for (const Entry& entry : entries) {
        for (const std::string* temp : {&entry.temp, &entry.undo_temp}) {
            if (!temp->empty() && unlink(temp->c_str()) == 0) {
                ++removed;
                folders.insert(fo::FolderOf(*temp));
            }
        }
    }
    for (const std::string& folder : folders) {
        fo::SyncFolder(folder);
    }
    Append("E\n");
    complete = true;
    return removed;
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
    for (const State::Entry& entry : state_->entries) {
        bool untouched = false;
        outcome.undo_offered = outcome.undo_offered || state_->HoldsWritten(entry, &untouched);
    }
    state_->Unlock();
    return outcome;
}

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
    if (linkat(AT_FDCWD, by_fd.c_str(), AT_FDCWD, old_name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        copied = true;
        const int copy = open(old_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const bool done =
            copy >= 0 && fo::CopyBytes(fd, copy) && fo::CopyExtendedAttributes(fd, copy);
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
    if (fdatasync(s.manifest_fd) != 0 || syncfs(s.manifest_fd) != 0 || !fo::SyncFolder(s.folder)) {
        *reason = fo::Reason("journal sync", errno);
        return false;
    }
    return true;
}

void ReplaceJournal::EndBatch()
{
    state_->Append("E\n");
    if (state_->syncs && state_->manifest_fd >= 0) {
        fdatasync(state_->manifest_fd);
    }
    state_->complete = true;
    state_->Unlock();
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
