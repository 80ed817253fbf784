/*
 * Compares a recorded walk with the disk, from cheap looks to costlier ones: folder identities,
 * rule file identities, listing hashes and the identities of single files. Each check stands alone
 * and answers only yes or no; a folder that cannot be opened or looked at counts as changed.
 * Folder numbers tie the checks together, since the same number indexes both the record's folders
 * and its folder_paths().
 */
#include "search/index/RecordLooks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string_view>
#include <vector>

#include "search/index/PartThreads.h"
#include "search/index/RuleFileLooks.h"
#include "search/walk/FolderListing.h"

namespace trovex::index {

namespace {

// Fewer folders than this are not worth a thread of their own.
constexpr size_t kFoldersPerThread = 512;

}  // namespace

bool folders_as_recorded(const TreeIndex& index, int threads)
{
    const int root_fd = open(index.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root_fd < 0)
        return false;
    const WalkRecord& record = index.record;
    const std::vector<std::string>& paths = record.folder_paths();
    const size_t count = record.folders.size();
    // Shared by the parts: the first difference makes the others stop at their next folder.
    // Relaxed order is enough, as the joins in run_in_parts come before the final load.
    std::atomic<bool> same{true};
    // Part `part` of `parts`, a run of folders of its own.
    const auto look = [&](size_t part, size_t parts) {
        // Neighbouring parts share a bound, so no folder is missed or looked at twice: 1300
        // folders in 2 parts give 0 to 649 and 650 to 1299.
        for (size_t f = count * part / parts;
             f < count * (part + 1) / parts && same.load(std::memory_order_relaxed); ++f) {
            struct stat st;
            // Folder 0 is the root, looked at through its own descriptor. The others are not
            // followed if they are links, so a link put in a folder's place shows its own
            // identity.
            const int status = f == 0
                                   ? fstat(root_fd, &st)
                                   : fstatat(root_fd, paths[f].c_str(), &st, AT_SYMLINK_NOFOLLOW);
            if (status != 0 || FileIdentity::Of(st) != record.folders[f].identity)
                same.store(false, std::memory_order_relaxed);
        }
    };
    // The inner max keeps the upper bound at 1 or more, as std::clamp needs it no lower than the
    // lower one. With 8 threads, 1300 folders make 2 parts and 500 make 1.
    const size_t parts =
        std::clamp<size_t>(count / kFoldersPerThread, 1, static_cast<size_t>(std::max(threads, 1)));
    run_in_parts(parts, [&](size_t part) { look(part, parts); });
    // Only after run_in_parts has joined its threads, which look through this descriptor.
    close(root_fd);
    return same.load();
}

bool rule_files_as_recorded(const TreeIndex& index)
{
    const WalkRecord& record = index.record;
    if (record.rule_files.empty())
        return true;
    // O_PATH is enough for a descriptor that only anchors fstatat, and needs no read permission on
    // the folder.
    const int root_fd = open(index.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root_fd < 0)
        return false;
    bool same = true;
    for (const RecordedRuleFile& rule_file : record.rule_files) {
        const FileIdentity now =
            look_at_rule_file(root_fd, record.folder_paths()[rule_file.folder], rule_file.name);
        // A zero identity means the look failed, so a missing file is a change whatever the record
        // holds.
        if (now == FileIdentity{} || now != rule_file.identity) {
            same = false;
            break;
        }
    }
    close(root_fd);
    return same;
}

bool listings_as_recorded(const TreeIndex& index, const DirtyPaths& dirty,
                          const std::unordered_set<std::string>& relisted)
{
    const WalkRecord& record = index.record;
    if (record.empty())
        return false;
    for (const std::string& path : dirty) {
        const size_t slash = path.rfind('/');
        const std::string_view name = slash == std::string::npos
                                          ? std::string_view(path)
                                          : std::string_view(path).substr(slash + 1);
        // New rules can filter entries differently while the folder's names stay the same, so the
        // listing hashes below would not show it. The last path component decides:
        // "src/.gitignore" counts. Without filtering these are ordinary files.
        if (index.skip_filtered && (name == ".gitignore" || name == ".ignore" || name == ".git"))
            return false;
    }
    if (relisted.empty())
        return true;
    const std::vector<std::string>& paths = record.folder_paths();
    for (const std::string& folder : relisted) {
        const auto number = std::find(paths.begin(), paths.end(), folder);
        if (number == paths.end())
            return false;
        const std::string full = folder.empty() ? index.root : index.root + "/" + folder;
        // With O_NOFOLLOW, a link now in the folder's place fails to open and so counts as a
        // changed listing.
        const int fd = open(full.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        uint64_t hash = 0;
        const bool listed = fd >= 0 && walk::hash_folder_listing(fd, &hash);
        if (fd >= 0)
            close(fd);
        if (!listed ||
            hash != record.folders[static_cast<size_t>(number - paths.begin())].listing_hash)
            return false;
    }
    return true;
}

bool files_as_recorded(const TreeIndex& index, const std::function<bool()>& keep_going)
{
    const WalkRecord& record = index.record;
    const std::vector<std::string>& paths = record.folder_paths();
    for (size_t f = 0; f < record.folders.size(); ++f) {
        const RecordedFolder& folder = record.folders[f];
        if (!folder.opened)
            continue;
        // Asked once per opened folder, not per file. The caller cannot tell a stop from a
        // difference by the result.
        if (!keep_going())
            return false;
        const std::string full = paths[f].empty() ? index.root : index.root + "/" + paths[f];
        const int fd = open(full.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return false;
        bool same = true;
        for (uint32_t e = folder.first_entry; e < folder.first_entry + folder.entry_count && same;
             ++e) {
            const RecordedEntry& entry = record.entries[e];
            // For an entry that is not a folder, `target` is an index into index.files, unless it
            // is kNone.
            if (entry.is_folder || entry.target == RecordedEntry::kNone)
                continue;
            const IndexedFile& file = index.files[entry.target];
            if (!file.covered || file.via_link)
                continue;
            same = file.identity.IsFileAt(fd, record.names.data() + entry.name_offset,
                                          AT_SYMLINK_NOFOLLOW);
        }
        close(fd);
        if (!same)
            return false;
    }
    return true;
}

}  // namespace trovex::index
