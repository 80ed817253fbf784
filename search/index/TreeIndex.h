#pragma once
// The index of one tree, as one walk of it found it: every file the walk would search, in the
// walk's order, with its identity and its text cut into blocks, and for each trigram the blocks
// that hold it. Files it could not read as a scan would (unreadable, changed while read, binary
// past their first block) are left out: a search scans them.
//
// Threads: built by one thread, then immutable and shared (shared_ptr<const TreeIndex>) by every
// search that reads it, each from its own thread. The lookup by path of an index read back from
// the cache is made at its first Find, once (std::call_once), by whichever thread asks first.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "search/index/FileIdentity.h"
#include "search/index/MappedFile.h"
#include "search/index/WalkRecord.h"

namespace trovex::index {

struct QueryPlan;

struct IndexedFile {
    std::string path;  // relative to the root, '/' between names
    FileIdentity identity;
    uint32_t first_block = 0;
    uint32_t block_count = 0;
    // Read as text, it held a NUL in its first block: a scan skips it and finds nothing.
    bool skipped_binary = false;
    // False when the index cannot answer for it (it changed while read, or is binary past its
    // first block): a search scans it.
    bool covered = true;
    // Reached through a symbolic link: its target may change where no watch sees it, so its
    // identity is always looked at.
    bool via_link = false;
    // Its text is its bytes as they are (no UTF-16 decoded): a block's offset is where it lies in
    // the file, so its candidate blocks may be read alone.
    bool text_is_bytes = false;
};

struct IndexedBlock {
    uint32_t file = 0;
    uint64_t offset = 0;     // of its first byte in the text the searcher reads
    int64_t first_line = 1;  // the line it begins with, 1-based
};

// What the index says of a plan.
struct Candidates {
    // False when the index cannot narrow the search (no usable trigram, or too many candidates):
    // the search then scans every file.
    bool narrowed = false;
    std::vector<uint32_t> files;   // ascending file numbers
    std::vector<uint32_t> blocks;  // ascending block numbers, those of `files`
};

class TreeIndex {
  public:
    // Where the index was built and how it reads files: with `skip_filtered` a scan leaves out
    // hidden, ignored and binary files and reads text (UTF-16 decoded), which the index follows.
    std::string root;
    bool skip_filtered = false;
    std::vector<IndexedFile> files;
    std::vector<IndexedBlock> blocks;
    std::vector<std::string> folders;  // relative paths of the folders walked, "" the root
    // Trigrams ascending, each with its encoded posting list at postings[offsets[i]] up to
    // offsets[i + 1].
    std::vector<uint32_t> trigrams;
    std::vector<uint64_t> offsets;
    std::string postings;  // a built index's; one read back from the cache maps them instead
    std::shared_ptr<const MappedFile> mapping;
    std::string_view mapped_postings;  // in `mapping`
    uint64_t covered_bytes = 0;        // the text of every indexed file
    // The walk the index was built from; empty when it is not to be replayed.
    WalkRecord record;
    // An identity whose status changed at or after this time (CLOCK_REALTIME, in ns) was looked
    // at within one step of the file system's clock after that change: a second change within the
    // same step can leave it as it is. The cache does not vouch for such identities (IndexCache).
    // Set by the build; an index made otherwise vouches for all.
    int64_t settled_before_ns = INT64_MAX;

    // Gives back the spare capacity of the fields above once they are filled, builds the lookup
    // by path and seals the record.
    void Seal();
    // Seal, the lookup by path left to the first Find: for an index read back from the cache,
    // whose first search, replaying the walk, may need none, and should not wait for it.
    void SealLookingUpLater();
    // The file numbered for `path`, or -1 when the index does not hold it.
    int64_t Find(std::string_view path) const;
    // Every posting list, wherever they are kept.
    std::string_view Postings() const { return mapping ? mapped_postings : postings; }
    // The encoded blocks of `trigram`; empty when no block holds it.
    std::string_view PostingsOf(uint32_t trigram) const;
    Candidates Query(const QueryPlan& plan) const;
    // What the index takes in memory, roughly: capacity counts, not only size.
    uint64_t Bytes() const;
    // Bytes() without what the paths take beyond their strings: cheap, for a builder that sums
    // PathBytes and FolderBytes as it adds them.
    uint64_t ArrayBytes() const;
    static uint64_t PathBytes(const std::string& path);
    static uint64_t FolderBytes(const std::string& folder);

  private:
    // The blocks that hold every trigram of `literals`; `usable` is cleared when they give no
    // trigram at all.
    std::vector<uint32_t> BlocksWithAll(const std::vector<std::string>& literals,
                                        bool* usable) const;

    void BuildLookup() const;

    mutable std::once_flag lookup_built_;
    mutable std::unordered_map<std::string_view, uint32_t> by_path_;  // after lookup_built_
    mutable std::atomic<bool> lookup_ready_{false};  // by_path_ is made: Bytes may count it
};

}  // namespace trovex::index
