#pragma once
// A search's listings taken from the index's walk record while the tree is known not to have
// changed since the index was built: no folder is read. Only what the search must look at
// becomes an item (candidate files, files the index cannot answer for, folders holding either);
// every other entry is settled into its folder's tallies, so a subtree with no candidate costs
// the search nothing but its counts. Replaying an index read back from the cache, it looks at
// each file's identity before settling it (CacheCheck): every folder is then visited, and a file
// that differs becomes an item, for the search to read. A candidate becomes an item unlooked:
// the search looks at it before it reads it.
//
// Threads: made on the search thread before the walk; immutable after, its Fill called by the
// search thread and the workers at once.

#include <cstdint>
#include <vector>

#include "search/index/CacheCheck.h"
#include "search/index/TreeIndex.h"
#include "search/walk/ListingSource.h"

namespace trovex::index {

class WalkReplay : public walk::ListingSource {
  public:
    // `candidate_file` has one flag per file of `index`; `changed_files` are the numbers of files
    // that may have changed since the index read them, which are looked at like candidates. Both,
    // `index` and `check` (null: no looks) outlive the replay.
    WalkReplay(const TreeIndex& index, const std::vector<bool>& candidate_file,
               const std::vector<uint32_t>& changed_files, CacheCheck* check);

    bool Fill(uint32_t stored, walk::WalkFolder* folder,
              walk::FolderOpener& folders) const override;

  private:
    // Whether the entry is settled, what it adds then to `folder`'s tallies; otherwise it
    // becomes an item. `folder_fd` is the folder open for a look at a file's identity (-1: no
    // look can be had, so no file is settled while checking).
    bool Settle(const RecordedEntry& entry, walk::WalkFolder* folder, int folder_fd) const;
    // Whether the file is still what the index holds, looked at in the folder `folder_fd`.
    bool StillIndexed(const IndexedFile& file, int folder_fd, const char* name) const;

    const TreeIndex& index_;
    const WalkRecord& record_;
    const std::vector<bool>& candidate_file_;
    CacheCheck* const check_;
    std::vector<bool> changed_file_;     // per file: it may have changed
    std::vector<bool> holds_candidate_;  // per recorded folder: a candidate or changed file below
};

}  // namespace trovex::index
