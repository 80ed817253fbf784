#pragma once
// The walk an index was built from, folder by folder in the walk's order: each folder's entries
// as its filter kept them and what became of them, so that while the tree is known not to have
// changed a search can take its listings from here instead of reading every folder
// (WalkReplay). Besides the record itself it holds what such a search needs ready: each
// subtree's tallies of entries whose outcome the index knows.
//
// Threads: filled by the build (or the cache's reader) on one thread, sealed, then immutable and
// read by every search at once, as part of its TreeIndex.

#include <cstdint>
#include <string>
#include <vector>

#include "search/index/FileIdentity.h"

namespace trovex::index {

struct IndexedFile;

struct RecordedFolder {
    static constexpr uint32_t kNone = UINT32_MAX;
    uint32_t parent = kNone;  // the folder it is an entry of; kNone for the start folder
    uint32_t first_entry = 0;
    uint32_t entry_count = 0;
    int64_t skipped = 0;  // entries its filter left out
    bool opened = false;
    bool unreadable = false;  // not opened for want of the right to
    // As listed: its content changes with every entry added, removed or renamed.
    FileIdentity identity;
    // The hash of its whole listing, filtered entries too (walk/FolderListing.h).
    uint64_t listing_hash = 0;
};

struct RecordedEntry {
    static constexpr uint32_t kNone = UINT32_MAX;
    uint32_t name_offset = 0;  // of its NUL-terminated name in WalkRecord::names
    // A folder's number among the recorded folders; a file's in TreeIndex::files, or kNone when
    // the index holds no such file (a scan must look at it).
    uint32_t target = kNone;
    unsigned char type = 0;  // as the listing gave it
    bool is_folder = false;
};

// A rule file inside the tree (a folder's `.gitignore` or `.ignore`) as the build found it. Its
// folder lists the same when it is rewritten in place, so a walk taken from a record read back
// from the cache looks at it by itself.
struct RecordedRuleFile {
    static constexpr const char* kNames[] = {".gitignore", ".ignore"};
    uint32_t folder = 0;  // its folder's number in the record
    uint32_t name = 0;    // in kNames
    FileIdentity identity;
};

// What a subtree's entries add to a search's counts when none of its files can match.
struct SubtreeTally {
    int64_t searched = 0;
    int64_t skipped = 0;
    int64_t unreadable = 0;
    // Some entry below must be looked at whatever the pattern: a file the index does not hold
    // or cannot answer for, or one reached through a link.
    bool needs_look = false;
};

class WalkRecord {
  public:
    std::vector<RecordedFolder> folders;  // [0] the start folder
    std::vector<RecordedEntry> entries;
    std::string names;
    // Where the walk skipped filtered entries: the identities of the rule files from outside
    // the watched folders that decided what was filtered (RuleSources), as the build found them.
    std::vector<FileIdentity> rule_sources;
    // Folders (relative paths) that hold a `.git` entry, whose own rule file lies where no watch
    // sees it.
    std::vector<std::string> git_folders;
    // The rule files of the folders below the start folder, those the build found.
    std::vector<RecordedRuleFile> rule_files;

    bool empty() const { return folders.empty(); }
    // Works out the tallies and each file's folder once the fields above are filled; false when
    // they do not hang together (a damaged cache), leaving the record empty.
    bool Seal(const std::vector<IndexedFile>& files);

    const SubtreeTally& tally(uint32_t folder) const { return tallies_[folder]; }
    uint32_t folder_of_file(uint32_t file) const { return file_folder_[file]; }
    // The longest relative path of any recorded file.
    size_t longest_path() const { return longest_path_; }
    // The files a replay can settle once their identity is looked at: held, covered, not
    // reached through a link.
    uint64_t checkable_files() const { return checkable_files_; }
    // Each recorded folder's path relative to the start folder ("" for it).
    const std::vector<std::string>& folder_paths() const { return folder_paths_; }
    uint64_t Bytes() const;

  private:
    bool Consistent(size_t file_count) const;
    void DerivePaths();

    std::vector<SubtreeTally> tallies_;
    std::vector<uint32_t> file_folder_;
    size_t longest_path_ = 0;
    uint64_t checkable_files_ = 0;
    std::vector<std::string> folder_paths_;
};

}  // namespace trovex::index
