#pragma once
// The distinct trigrams of a run of consecutive blocks, as the reading side of a build hands them
// to the side that appends them to the posting lists.
//
// Threads: filled by one thread, then handed whole to another; never shared while in use.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace trovex::index {

// A batch is handed over once it holds this many keys (a block is never split).
constexpr size_t kBatchKeys = 64 * 1024;

struct TrigramBatch {
    struct BlockEnd {
        uint32_t block = 0;
        size_t end = 0;  // one past the block's last key in `keys`
    };
    std::vector<uint32_t> keys;  // each block's distinct trigrams, block after block
    std::vector<BlockEnd> ends;  // ascending blocks

    void Clear()
    {
        keys.clear();
        ends.clear();
    }
};

}  // namespace trovex::index
