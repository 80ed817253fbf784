/*
 * Keeps the journal on disk: a lock so that one replace or undo runs at a time, a folder of kept
 * files, and a manifest appended to record by record. Load replays the manifest into the entries
 * in memory, NextRecord splitting the text and ApplyRecord folding each record into the state. The
 * lock is taken before the rest is touched, as UndoLast does with Lock, Load, RemoveTemps if the
 * journal was left incomplete, then Clear and Unlock. Both descriptors are -1 when closed, and the
 * methods test for that instead of keeping separate flags.
 */
#include "search/edit/JournalState.h"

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
using namespace journal_format;

namespace journal_format {

// The length counts bytes, so spaces, colons and newlines in a path need no escaping: "/a b"
// becomes "4:/a b".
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
    // Whichever delimiter comes first decides the form: a colon means a counted string, while a
    // space, a newline or the end of the text closes a plain field such as a number or the
    // record's kind.
    const size_t end = line.find_first_of(" :\n", *at);
    if (end == std::string_view::npos || line[end] != ':') {
        const size_t stop = end == std::string_view::npos ? line.size() : end;
        out->assign(line.substr(*at, stop - *at));
        *at = stop;
        // An empty plain field is a failure, which is how a record with too few fields is noticed;
        // an empty string is still valid, since it is written as "0:".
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

}  // namespace journal_format

bool ReplaceJournal::State::MakeFolders(std::string* reason)
{
    // Each missing parent of the state folder (~/.local/state may not exist yet).
    for (size_t slash = 1; slash != std::string::npos;) {
        // For "/a/b" the passes make "/a" and then "/a/b": on the last one find gives npos, substr
        // returns the whole path, and the loop ends.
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
    // Already held by this object, so a second call succeeds without opening the file again.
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
    // LOCK_NB makes a second run fail at once with a message instead of waiting for the first to
    // finish.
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
    // With no manifest to open, the journal counts as complete and has no entries, so there is
    // nothing to undo or tidy up.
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
    // From here only an "E" record can set this back to true, so a run that died midway is
    // recognised by its absence.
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
    // Fields after the kind: "U 3 5:/a/.t" has two, giving "3" and "/a/.t". An unknown kind gets
    // 0, so it passes only if its line ends right there.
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
    // "E" has no fields, and the vector is reused between records, so f[0] would still hold an
    // earlier record's value.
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
    // Opened on first use and kept open, so later records go to the same descriptor until Clear or
    // Unlock closes it.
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
    // Closed before the unlink, otherwise a later Append would write to the removed file instead
    // of creating a new manifest.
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

uint64_t ReplaceJournal::State::RemoveTemps()
{
    uint64_t removed = 0;
    std::set<std::string> folders;
    for (const Entry& entry : entries) {
        for (const std::string* temp : {&entry.temp, &entry.undo_temp}) {
            // A temp that was already renamed into place no longer exists under this name, so its
            // unlink fails and it isn't counted.
            if (!temp->empty() && unlink(temp->c_str()) == 0) {
                ++removed;
                folders.insert(fo::FolderOf(*temp));
            }
        }
    }
    for (const std::string& folder : folders) {
        fo::SyncFolder(folder);
    }
    // Marks the journal complete once the leftovers are gone; the entries stay, so UndoLast can go
    // on to restore from them.
    Append("E\n");
    complete = true;
    return removed;
}

}  // namespace trovex::edit
