#pragma once
// A search's listings taken from the index's walk record while the tree is known not to have
// changed since the index was built: no folder is read. Only what the search must look at
// becomes an item (candidate files, files the index cannot answer for, folders holding either);
// every other entry is settled into its folder's tallies, so a subtree with no candidate costs
// the search nothing but its counts.
//
// Threads: made on the search thread before the walk; immutable after, its Fill called by the
// search thread and the workers at once.

#include <cstdint>
#include <vector>

#include "search/index/TreeIndex.h"
#include "search/walk/ListingSource.h"

namespace trovex::index {

class WalkReplay : public walk::ListingSource {
  public:
    // `candidate_file` has one flag per file of `index`, which outlives the replay.
    WalkReplay(const TreeIndex& index, const std::vector<bool>& candidate_file);

    bool Fill(uint32_t stored, walk::WalkFolder* folder) const override;

  private:
    // Whether the entry becomes an item; otherwise what it adds to `folder`'s tallies.
    bool Settle(const RecordedEntry& entry, walk::WalkFolder* folder) const;

    const TreeIndex& index_;
    const WalkRecord& record_;
    const std::vector<bool>& candidate_file_;
    std::vector<bool> holds_candidate_;  // per recorded folder: a candidate file below it
};

}  // namespace trovex::index
