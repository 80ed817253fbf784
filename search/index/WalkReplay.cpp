/*
 * Answers folder listings from the recorded walk. The constructor marks each folder that has a
 * candidate or changed file somewhere below it. Fill then copies a recorded folder's flags and
 * passes its entries one by one to Settle, which either adds an entry to the folder's tallies or
 * leaves it to become a walk item. Those items carry the record's own numbers in `stored`.
 */
#include "search/index/WalkReplay.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "search/walk/FolderOpener.h"
#include "search/walk/WalkFolder.h"

namespace trovex::index {

WalkReplay::WalkReplay(const TreeIndex& index, const std::vector<bool>& candidate_file,
                       const std::vector<uint32_t>& changed_files, CacheCheck* check)
    : index_(index), record_(index.record), candidate_file_(candidate_file), check_(check),
      changed_file_(index.files.size(), false), holds_candidate_(index.record.folders.size(), false)
{
    for (uint32_t file : changed_files)
        changed_file_[file] = true;
    for (uint32_t file = 0; file < candidate_file_.size(); ++file) {
        if (!candidate_file_[file] && !changed_file_[file])
            continue;
        // Climbs towards the root and stops at the first folder already marked, since whoever
        // marked it went on to mark its parents too. With candidates in a/b and a/c, the second
        // climb marks c and ends at a.
        for (uint32_t folder = record_.folder_of_file(file);
             folder != RecordedFolder::kNone && !holds_candidate_[folder];
             folder = record_.folders[folder].parent)
            holds_candidate_[folder] = true;
    }
}

bool WalkReplay::StillIndexed(const IndexedFile& file, int folder_fd, const char* name) const
{
    // AT_SYMLINK_NOFOLLOW makes the look apply to the name itself, so a file replaced by a symlink
    // is not judged by the link's target. The atomics are updated relaxed: threads in Fill share
    // them.
    const bool same = file.identity.IsFileAt(folder_fd, name, AT_SYMLINK_NOFOLLOW);
    check_->files_checked.fetch_add(1, std::memory_order_relaxed);
    if (!same)
        check_->changed.store(true, std::memory_order_relaxed);
    return same;
}

bool WalkReplay::Settle(const RecordedEntry& entry, walk::WalkFolder* folder, int folder_fd) const
{
    if (entry.is_folder) {
        const RecordedFolder& child = record_.folders[entry.target];
        // A folder the walk never opened has no entries to replay; it only counts if it was
        // unreadable.
        if (!child.opened) {
            folder->settled_unreadable += child.unreadable ? 1 : 0;
            return true;
        }
        const SubtreeTally& tally = record_.tally(entry.target);
        // While checking, every folder is visited for its files to be looked at.
        if (check_ != nullptr || tally.needs_look || holds_candidate_[entry.target])
            return false;
        folder->settled_searched += tally.searched;
        folder->skipped += tally.skipped;
        folder->settled_unreadable += tally.unreadable;
        return true;
    }
    if (entry.target == RecordedEntry::kNone)
        return false;
    const IndexedFile& file = index_.files[entry.target];
    if (!file.covered || file.via_link || changed_file_[entry.target])
        return false;
    // A candidate is read, and the search looks at it first (IndexedSearch::CheckNumbered): a
    // look here as well would be a second one.
    if (check_ != nullptr && candidate_file_[entry.target] && !file.skipped_binary)
        return false;
    // The descriptor test comes first, so a look that cannot be had is not counted in
    // files_checked.
    if (check_ != nullptr &&
        (folder_fd < 0 || !StillIndexed(file, folder_fd, record_.names.data() + entry.name_offset)))
        return false;
    // Tested before the candidate flag: a candidate marked as skipped binary is tallied as skipped
    // and never becomes an item.
    if (file.skipped_binary)
        ++folder->skipped;
    else if (candidate_file_[entry.target])
        return false;
    else
        ++folder->settled_searched;
    return true;
}

bool WalkReplay::Fill(uint32_t stored, walk::WalkFolder* folder, walk::FolderOpener& folders) const
{
    if (stored >= record_.folders.size())
        return false;
    const RecordedFolder& recorded = record_.folders[stored];
    folder->opened = recorded.opened;
    folder->unreadable = recorded.unreadable;
    if (!recorded.opened)
        return true;
    // Assigned before the loop because Settle adds to the same tally.
    folder->skipped = recorded.skipped;
    const int folder_fd = check_ != nullptr ? folders.Descriptor(*folder) : -1;
    // Collected first so that the item array is allocated once at its exact size.
    std::vector<uint32_t> kept;
    const uint32_t end = recorded.first_entry + recorded.entry_count;
    for (uint32_t e = recorded.first_entry; e < end; ++e) {
        if (!Settle(record_.entries[e], folder, folder_fd))
            kept.push_back(e);
    }
    folder->count = kept.size();
    folder->items.reset(new walk::WalkItem[kept.size()]);
    for (size_t i = 0; i < kept.size(); ++i) {
        const RecordedEntry& entry = record_.entries[kept[i]];
        walk::WalkItem& item = folder->items[i];
        item.parent = folder;
        // An offset, not a pointer, as a later append may move the buffer. Starting empty, "a.c"
        // gets 0 and the next name 4, past the NUL.
        item.name_offset = static_cast<uint32_t>(folder->names.size());
        item.type = entry.type;
        item.is_folder = entry.is_folder;
        item.stored =
            entry.target == RecordedEntry::kNone ? walk::WalkItem::kStoredWithout : entry.target;
        const char* name = record_.names.data() + entry.name_offset;
        folder->names.append(name, strlen(name) + 1);
    }
    return true;
}

}  // namespace trovex::index
