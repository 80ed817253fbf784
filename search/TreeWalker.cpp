/*
 * Lists folders for a file search and passes single files in them to the scanner. ReadEntries
 * fills a WalkFolder with the names the filter lets through, and each item points back at its
 * folder. A listed folder may keep its descriptor, within a limit counted in descriptors_; later
 * opens are then relative to it, and otherwise go by full path. KeepDescriptor starts a countdown
 * at the number of items, and the FinishTask call that ends it closes the descriptor.
 */
#include "search/TreeWalker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "search/LongPath.h"
#include "search/SearchJob.h"

namespace {

// O_NOFOLLOW makes the open fail if the folder's name has become a symbolic link since it was
// listed. ListStart leaves the flag out, so the start path itself may be a link.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// How often a listing of a huge folder looks at the running flag, in entries.
constexpr size_t kEntriesPerStopCheck = 1024;

unsigned char type_of(mode_t mode)
{
    if (S_ISDIR(mode))
        return DT_DIR;
    if (S_ISREG(mode))
        return DT_REG;
    if (S_ISLNK(mode))
        return DT_LNK;
    return DT_UNKNOWN;  // a device, FIFO or socket: never read
}

}  // namespace

TreeWalker::TreeWalker(const SearchJob& job, const std::atomic<bool>& running)
    : job_(job), running_(running), filter_(job)
{
}

std::unique_ptr<WalkFolder> TreeWalker::ListStart()
{
    const int fd = open_any_length(job_.start_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    auto folder = std::make_unique<WalkFolder>();
    folder->start_path = job_.start_path();
    folder->opened = ReadEntries(fd, folder.get());
    if (!folder->opened) {
        close(fd);
        return nullptr;
    }
    KeepDescriptor(folder.get(), fd);
    return folder;
}

// Always returns a folder, even when it could not be listed. A failed open sets unreadable, while
// a listing that broke off or was stopped only leaves opened false. The result points at item and
// its parent, so both must outlive it.
std::unique_ptr<WalkFolder> TreeWalker::ListFolder(const WalkItem& item)
{
    WalkFolder* parent = item.parent;
    auto folder = std::make_unique<WalkFolder>();
    folder->parent = parent;
    folder->item = &item;
    const int fd = OpenIn(*parent, parent->NameOf(item), kFolderFlags);
    if (fd < 0) {
        folder->unreadable = true;
        return folder;
    }
    folder->opened = ReadEntries(fd, folder.get());
    if (folder->opened)
        KeepDescriptor(folder.get(), fd);
    else
        close(fd);
    return folder;
}

// Takes over fd: it is either adopted by the folder or closed here. fetch_add gives the count
// before the addition, so with a limit of 2 the callers that see 0 and 1 keep theirs, and one that
// sees 2 takes its addition back. An empty folder has no task to close it later and is never
// counted.
void TreeWalker::KeepDescriptor(WalkFolder* folder, int fd)
{
    folder->open_tasks = static_cast<int>(folder->count);
    if (folder->count > 0 && descriptors_.fetch_add(1) < job_.limits().folder_descriptors) {
        folder->fd.Adopt(fd);
        return;
    }
    if (folder->count > 0)
        descriptors_.fetch_sub(1);
    close(fd);
}

bool TreeWalker::ReadEntries(int fd, WalkFolder* folder)
{
    struct Entry {
        uint32_t name_offset;
        unsigned char type;
        bool is_folder;
    };
    // Collected here first because the number of entries is known only at the end. The final array
    // is then allocated once at its exact size, so the item addresses that subfolders store stay
    // valid.
    std::vector<Entry> entries;
    alignas(8) static thread_local char buffer[64 * 1024];
    std::string path;  // the folder's full path, built only where the filter needs it
    size_t seen = 0;
    for (;;) {
        const ssize_t got = getdents64(fd, buffer, sizeof buffer);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            // Records vary in length, so the step comes from the record itself, and it is taken
            // before any continue can skip it.
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            if (++seen % kEntriesPerStopCheck == 0 && !running_.load(std::memory_order_relaxed))
                return false;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st;
                if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;  // gone since it was listed
                type = type_of(st.st_mode);
            }
            const EntryFilter::Visit visit = filter_.Classify(*folder, name, type, &path);
            if (visit == EntryFilter::Visit::kSkip)
                continue;
            // An offset rather than a pointer, since names may move as it grows. After "a.c" (4
            // bytes with its NUL) the next name starts at 4.
            entries.push_back({static_cast<uint32_t>(folder->names.size()), type,
                               visit == EntryFilter::Visit::kFolder});
            folder->names.append(name, strlen(name) + 1);
        }
    }
    folder->count = entries.size();
    folder->items.reset(new WalkItem[entries.size()]);
    for (size_t i = 0; i < entries.size(); ++i) {
        WalkItem& item = folder->items[i];
        item.parent = folder;
        item.name_offset = entries[i].name_offset;
        item.type = entries[i].type;
        item.is_folder = entries[i].is_folder;
    }
    return true;
}

int TreeWalker::OpenIn(const WalkFolder& folder, const char* name, int flags) const
{
    const int fd = folder.fd.Get();
    if (fd >= 0)
        return openat(fd, name, flags);
    std::string path = folder_path(folder);
    append_component(&path, name);
    return open_any_length(path.c_str(), flags);
}

FileScan TreeWalker::ScanFile(const WalkItem& item, FileSearcher& searcher, HitSink& sink,
                              SourceStage* stage)
{
    const WalkFolder& folder = *item.parent;
    FileToScan file;
    file.folder_fd = folder.fd.Get();
    file.name = folder.NameOf(item);
    file.known_kind = DTTOIF(item.type);
    // Declared outside the branch because file.name points into it until the scan returns.
    std::string path;  // only for a folder that keeps no descriptor
    if (file.folder_fd < 0) {
        path = folder_path(folder);
        append_component(&path, file.name);
        file.name = path.c_str();
    }
    return Sleuthex(file, searcher, sink, stage, &running_);
}

void TreeWalker::FinishTask(WalkFolder* folder)
{
    // fetch_sub returns the value before, so 1 marks the last task. The acquire-release order puts
    // the other tasks' use of the descriptor before the close. A folder that went over the limit
    // was already uncounted in KeepDescriptor, hence the test of Close.
    if (folder->open_tasks.fetch_sub(1, std::memory_order_acq_rel) == 1 && folder->fd.Close())
        descriptors_.fetch_sub(1);
}
