/*
 * Keeps one posting list per trigram seen, reached through a table with a slot for every possible
 * trigram, and writes the lists out in one pass once the last block is added.
 */
#include "search/index/TrigramTable.h"

#include "search/index/TreeIndex.h"
#include "search/index/Trigram.h"

namespace trovex::index {

TrigramTable::TrigramTable() : slot_(kTrigramSpace, 0) {}

uint64_t TrigramTable::Bytes() const
{
    return uint64_t{kTrigramSpace} * sizeof(uint32_t) + lists_.size() * sizeof(PostingBuilder) +
           added_ * 2;
}

void TrigramTable::Encode(uint32_t total_blocks, TreeIndex* index) const
{
    uint64_t bytes = 0;
    for (const PostingBuilder& list : lists_)
        bytes += list.EncodedSize(total_blocks);
    index->trigrams.reserve(lists_.size());
    index->offsets.reserve(lists_.size() + 1);
    index->postings.reserve(bytes);
    // Going through the keys in ascending order leaves index->trigrams sorted, as the binary
    // search in PostingsOf needs.
    for (uint32_t key = 0; key < kTrigramSpace; ++key) {
        if (slot_[key] == 0)
            continue;
        index->trigrams.push_back(key);
        index->offsets.push_back(index->postings.size());
        lists_[slot_[key] - 1].AppendEncoded(total_blocks, &index->postings);
    }
    // Closes the last list: lists of 3 and 5 bytes give offsets 0, 3, 8.
    index->offsets.push_back(index->postings.size());
}

}  // namespace trovex::index
