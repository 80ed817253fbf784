#pragma once
// A stored listing the walker may take in place of reading a folder: a record of an earlier walk
// of the same tree, known to be still true. It fills a folder as reading and filtering it would
// have, or with only part of its entries when it counts the rest into the folder's settled
// tallies (entries whose outcome the record already knows, such as files known to hold no match).
//
// Threads: asked by the search thread and the workers at once; an implementation is immutable
// while the walk runs.

#include <cstdint>

namespace trovex::walk {

struct WalkFolder;
class FolderOpener;

class ListingSource {
  public:
    virtual ~ListingSource() = default;
    // Fills `folder` (its names, items, skipped and settled tallies, `opened`) from the stored
    // folder numbered `stored` (0 the start folder), as if it had been listed. Items it makes
    // carry their own stored numbers. It may look at the folder's entries on disk through
    // `folders`, the calling thread's. False when it holds no such folder: the walk reads it.
    virtual bool Fill(uint32_t stored, WalkFolder* folder, FolderOpener& folders) const = 0;
};

}  // namespace trovex::walk
