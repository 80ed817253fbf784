#pragma once
// Copies the hits of one file after another into blocks of a HitBlocks store, holding the block
// it fills until the next one or its own end.
//
// Threads: one thread at a time; the store may be used by others meanwhile.

#include "search/walk/HitBlocks.h"
#include "search/walk/PackedHits.h"

namespace trovex::walk {

struct FileHits;

class HitPacker {
  public:
    explicit HitPacker(HitBlocks& store) : store_(store) {}
    ~HitPacker();
    HitPacker(const HitPacker&) = delete;
    HitPacker& operator=(const HitPacker&) = delete;

    // The hits of `hits`, packed; empty when there are none or no block could be mapped.
    PackedHits Pack(const FileHits& hits);

  private:
    HitBlocks& store_;
    HitBlocks::Block* block_ = nullptr;  // the block being filled; one of its users
};

}  // namespace trovex::walk
