/*
 * Checks a recorded walk and derives what a replay reads from it: a tally per subtree, the folder
 * of each file and the path of each folder. Seal runs once the public fields are filled: it has
 * Consistent check the stored numbers, sums tallies from the last folder up, then has DerivePaths
 * build paths from the first folder down. Both passes lean on parents being numbered before their
 * children.
 */
#include "search/index/WalkRecord.h"

#include <algorithm>
#include <iterator>

#include "search/index/TreeIndex.h"

namespace trovex::index {

bool WalkRecord::Consistent(size_t file_count) const
{
    for (size_t f = 0; f < folders.size(); ++f) {
        const RecordedFolder& folder = folders[f];
        // The sum is taken in 64 bits, since in 32 it could wrap round to a small value and pass.
        // Folder 0 must have no parent, and every other folder must have one.
        if (uint64_t{folder.first_entry} + folder.entry_count > entries.size() ||
            (f == 0) != (folder.parent == RecordedFolder::kNone) || (f > 0 && folder.parent >= f))
            return false;
    }
    for (const RecordedEntry& entry : entries) {
        if (entry.name_offset >= names.size())
            return false;
        // Folders come in the walk's order, each after the one it is an entry of.
        if (entry.is_folder ? entry.target >= folders.size() || entry.target == 0
                            : entry.target != RecordedEntry::kNone && entry.target >= file_count)
            return false;
    }
    for (const RecordedRuleFile& rule_file : rule_files) {
        if (rule_file.folder >= folders.size() ||
            rule_file.name >= std::size(RecordedRuleFile::kNames))
            return false;
    }
    // With a NUL at the very end, any offset below names.size() reaches a terminator inside the
    // buffer, which DerivePaths relies on when it reads names as C strings.
    return names.empty() || names.back() == '\0';
}

bool WalkRecord::Seal(const std::vector<IndexedFile>& files)
{
    tallies_.clear();
    file_folder_.clear();
    longest_path_ = 0;
    checkable_files_ = 0;
    folder_paths_.clear();
    // The passes below use the stored numbers as indexes without checking them again, so a record
    // that fails is emptied before they run.
    if (!Consistent(files.size())) {
        *this = WalkRecord();
        return false;
    }
    folders.shrink_to_fit();
    entries.shrink_to_fit();
    names.shrink_to_fit();
    tallies_.assign(folders.size(), SubtreeTally{});
    file_folder_.assign(files.size(), RecordedFolder::kNone);
    for (const IndexedFile& file : files)
        longest_path_ = std::max(longest_path_, file.path.size());
    // A folder's number is above its parent's: from the last one up, every subfolder is summed
    // before the folder it is in.
    for (size_t f = folders.size(); f-- > 0;) {
        const RecordedFolder& folder = folders[f];
        SubtreeTally& tally = tallies_[f];
        // A folder with 2 filtered entries, one text file, one skipped binary and an opened
        // subfolder tallied at 4 searched and 1 skipped ends at 5 searched and 4 skipped.
        tally.skipped += folder.skipped;
        for (uint32_t e = folder.first_entry; e < folder.first_entry + folder.entry_count; ++e) {
            const RecordedEntry& entry = entries[e];
            if (entry.is_folder) {
                const RecordedFolder& child = folders[entry.target];
                const SubtreeTally& below = tallies_[entry.target];
                // A subfolder that was not opened passes up none of its tally; it adds one
                // unreadable at most.
                if (!child.opened) {
                    tally.unreadable += child.unreadable ? 1 : 0;
                    continue;
                }
                tally.searched += below.searched;
                tally.skipped += below.skipped;
                tally.unreadable += below.unreadable;
                tally.needs_look = tally.needs_look || below.needs_look;
                continue;
            }
            if (entry.target == RecordedEntry::kNone) {
                tally.needs_look = true;
                continue;
            }
            file_folder_[entry.target] = static_cast<uint32_t>(f);
            const IndexedFile& file = files[entry.target];
            // Such a file enters neither count here: its outcome is known only once a search looks
            // at it.
            if (!file.covered || file.via_link) {
                tally.needs_look = true;
                continue;
            }
            ++checkable_files_;
            if (file.skipped_binary)
                ++tally.skipped;
            else
                ++tally.searched;
        }
    }
    DerivePaths();
    return true;
}

void WalkRecord::DerivePaths()
{
    std::vector<std::string>& paths = folder_paths_;
    paths.assign(folders.size(), std::string());
    // A folder's path must be set before its entries are reached, as it is their prefix: "src" and
    // the entry "io" give "src/io". The start folder's empty path adds no leading '/'.
    for (size_t f = 0; f < folders.size(); ++f) {
        const RecordedFolder& folder = folders[f];
        for (uint32_t e = folder.first_entry; e < folder.first_entry + folder.entry_count; ++e) {
            const RecordedEntry& entry = entries[e];
            if (!entry.is_folder)
                continue;
            const char* name = names.data() + entry.name_offset;
            paths[entry.target] = paths[f].empty() ? std::string(name) : paths[f] + "/" + name;
        }
    }
}

uint64_t WalkRecord::Bytes() const
{
    uint64_t bytes =
        folders.capacity() * sizeof(RecordedFolder) + entries.capacity() * sizeof(RecordedEntry) +
        names.capacity() + rule_sources.capacity() * sizeof(FileIdentity) +
        rule_files.capacity() * sizeof(RecordedRuleFile) +
        tallies_.capacity() * sizeof(SubtreeTally) + file_folder_.capacity() * sizeof(uint32_t);
    for (const std::string& folder : git_folders)
        bytes += sizeof(std::string) + folder.capacity();
    for (const std::string& folder : folder_paths_)
        bytes += sizeof(std::string) + folder.capacity();
    return bytes;
}

}  // namespace trovex::index
