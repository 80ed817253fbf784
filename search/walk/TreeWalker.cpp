#include "search/walk/TreeWalker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "search/walk/FolderListing.h"
#include "search/walk/LongPath.h"
#include "search/walk/WalkOptions.h"

namespace trovex::walk {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// How often a listing of a huge folder looks at the running flag, in entries.
constexpr size_t kEntriesPerStopCheck = 1024;

// Which rule file, if any, the entry `name` is (its name begins with ".").
ignore::IgnoreNode::FolderMarks rule_file_mark(const char* name)
{
    if (strcmp(name, ".git") == 0)
        return ignore::IgnoreNode::kHasGit;
    if (strcmp(name, ".gitignore") == 0)
        return ignore::IgnoreNode::kHasGitignore;
    if (strcmp(name, ".ignore") == 0)
        return ignore::IgnoreNode::kHasIgnore;
    return ignore::IgnoreNode::kNoMarks;
}

}  // namespace

TreeWalker::TreeWalker(const WalkOptions& options, const match::StopToken& stop)
    : options_(options), stop_(stop), filter_(options)
{
}

std::unique_ptr<WalkFolder> TreeWalker::ListStart(FolderOpener& folders)
{
    const int fd = open_any_length(options_.start_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    auto folder = std::make_unique<WalkFolder>();
    folder->start_path = options_.start_path;
    folder->serial = next_serial_.fetch_add(1, std::memory_order_relaxed);
    if (source_ != nullptr) {
        // Kept first: the source may look at the folder's entries through it.
        folders.Keep(*folder, fd);
        if (source_->Fill(0, folder.get(), folders))
            return folder->opened ? std::move(folder) : nullptr;
        // Not read from yet: the listing starts at its first entry. The source opened no other
        // folder, so the one held is still the listing descriptor kept above.
        const int kept = folders.Descriptor(*folder);
        folder->opened = kept >= 0 && ReadEntries(kept, folder.get());
        return folder->opened ? std::move(folder) : nullptr;
    }
    folder->opened = ReadEntries(fd, folder.get());
    if (!folder->opened) {
        close(fd);
        return nullptr;
    }
    folders.Keep(*folder, fd);
    return folder;
}

std::unique_ptr<WalkFolder> TreeWalker::ListFolder(const WalkItem& item, FolderOpener& folders)
{
    WalkFolder* parent = item.parent;
    auto folder = std::make_unique<WalkFolder>();
    folder->parent = parent;
    folder->item = &item;
    folder->serial = next_serial_.fetch_add(1, std::memory_order_relaxed);
    if (source_ != nullptr && item.stored != WalkItem::kNotStored &&
        source_->Fill(item.stored, folder.get(), folders))
        return folder;
    const int fd = OpenIn(folders, *parent, parent->NameOf(item), kFolderFlags);
    if (fd < 0) {
        folder->unreadable = true;
        return folder;
    }
    folder->opened = ReadEntries(fd, folder.get());
    // Its files are likely scanned on this thread next, through this descriptor.
    if (folder->opened && folder->count > 0)
        folders.Keep(*folder, fd);
    else
        close(fd);
    return folder;
}

bool TreeWalker::ReadEntries(int fd, WalkFolder* folder)
{
    // Every name is listed before any is classified: the folder's own rule files, among its
    // entries, decide which of the others are ignored.
    std::vector<ListedEntry> entries;
    ignore::IgnoreNode::FolderMarks marks = ignore::IgnoreNode::kNoMarks;
    if (!ListEntries(fd, folder, &entries, &marks))
        return false;
    if (options_.skip_filtered)
        folder->ignore = FolderRules(*folder, fd, marks);
    KeepVisited(folder, &entries);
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

bool TreeWalker::ListEntries(int fd, WalkFolder* folder, std::vector<ListedEntry>* entries,
                             ignore::IgnoreNode::FolderMarks* marks)
{
    size_t seen = 0;
    folder->listing_hash = kEmptyListingHash;
    return read_folder_listing(fd, [&](const char* name, unsigned char type) {
        if (name[0] == '.')
            *marks = *marks | rule_file_mark(name);
        if (++seen % kEntriesPerStopCheck == 0 && stop_.Stopped())
            return false;
        folder->listing_hash = mix_listing_hash(folder->listing_hash, name, type);
        entries->push_back({static_cast<uint32_t>(folder->names.size()), type, false});
        folder->names.append(name, strlen(name) + 1);
        return true;
    });
}

std::shared_ptr<const ignore::IgnoreNode>
TreeWalker::FolderRules(const WalkFolder& folder, int fd,
                        ignore::IgnoreNode::FolderMarks marks) const
{
    if (folder.parent == nullptr)
        return ignore::IgnoreNode::ForStartFolder(folder.start_path);
    if (!folder.parent->ignore)
        return nullptr;  // memory ran out above: nothing is ignored from there down
    return folder.parent->ignore->EnterFolder(fd, folder.parent->NameOf(*folder.item), marks);
}

void TreeWalker::KeepVisited(WalkFolder* folder, std::vector<ListedEntry>* entries) const
{
    // The names kept move down over those left out, in place: offsets only shrink.
    std::string path;  // the folder's full path, built only where the filter needs it
    size_t kept = 0;
    size_t names_end = 0;
    for (const ListedEntry& entry : *entries) {
        const char* name = folder->names.data() + entry.name_offset;
        const EntryFilter::Visit visit = filter_.Classify(*folder, name, entry.type, &path);
        if (visit == EntryFilter::Visit::kFiltered)
            ++folder->skipped;
        if (visit == EntryFilter::Visit::kSkip || visit == EntryFilter::Visit::kFiltered)
            continue;
        const size_t length = strlen(name) + 1;
        if (names_end != entry.name_offset)
            memmove(folder->names.data() + names_end, name, length);
        (*entries)[kept++] = {static_cast<uint32_t>(names_end), entry.type,
                              visit == EntryFilter::Visit::kFolder};
        names_end += length;
    }
    entries->resize(kept);
    folder->names.resize(names_end);
}

int TreeWalker::OpenIn(FolderOpener& folders, const WalkFolder& folder, const char* name, int flags)
{
    const int fd = folders.Descriptor(folder);
    if (fd >= 0)
        return openat(fd, name, flags);
    std::string path = folder_path(folder);
    append_component(&path, name);
    return open_any_length(path.c_str(), flags);
}

FileScan TreeWalker::ScanFile(const WalkItem& item, FolderOpener& folders,
                              match::FileSearcher& searcher, match::HitSink& sink, ReadHook* hook,
                              const TextRanges* ranges)
{
    const WalkFolder& folder = *item.parent;
    FileToScan file;
    file.folder_fd = folders.Descriptor(folder);
    file.name = folder.NameOf(item);
    file.known_kind = DTTOIF(item.type);
    std::string path;  // only for a folder that keeps no descriptor
    if (file.folder_fd < 0) {
        path = folder_path(folder);
        append_component(&path, file.name);
        file.name = path.c_str();
    }
    ScanControl control;
    control.stop = &stop_;
    control.hook = hook;
    control.skip_binary = options_.skip_filtered;
    control.ranges = ranges;
    return Sleuthex(file, searcher, sink, control);
}

}  // namespace trovex::walk
