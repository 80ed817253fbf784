#pragma once
// The posting lists of every trigram, gathered block after block in ascending block numbers, and
// their encoding into the index once the last block is in.
//
// Threads: one thread's alone (the build's appender); Bytes may be read only by that thread.

#include <cstdint>
#include <vector>

#include "search/index/PostingList.h"

namespace trovex::index {

class TreeIndex;

class TrigramTable {
  public:
    TrigramTable();

    // Adds `block` to the list of `key`; blocks come in ascending order.
    void Add(uint32_t key, uint32_t block)
    {
        uint32_t& slot = slot_[key];
        if (slot == 0) {
            lists_.emplace_back();
            slot = static_cast<uint32_t>(lists_.size());
        }
        added_ += lists_[slot - 1].Add(block) ? 1 : 0;
    }
    // What the table takes, roughly (a list grows by doubling: two bytes a posting).
    uint64_t Bytes() const;
    // Fills the index's trigrams, offsets and postings, each to its exact size.
    void Encode(uint32_t total_blocks, TreeIndex* index) const;

  private:
    std::vector<uint32_t> slot_;  // 1 + the list's number, 0 for none
    std::vector<PostingBuilder> lists_;
    uint64_t added_ = 0;
};

}  // namespace trovex::index
