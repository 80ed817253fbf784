#pragma once
// Builds the index of one tree by walking and reading it the way a scan does: the same walker and
// filter (hidden entries, ignore rules), the same opening of files, and the same byte sources
// (binary files, UTF-16), so that the text it cuts into blocks is the text a searcher reads.
//
// Threads: a build runs on the thread that calls it, and appends to the posting lists on a second
// thread it starts and joins (unless told not to); `running` may be lowered from any other thread
// to stop it early, and the watcher, when given, is the calling thread's alone until it returns.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "search/index/TreeIndex.h"

namespace trovex::index {

class TreeWatcher;

struct BuildOptions {
    std::string root;
    bool skip_filtered = false;
    uint64_t memory_cap = uint64_t{1} << 30;  // bytes the build may take at its peak
    TreeWatcher* watcher = nullptr;           // told each folder before its files are read
    // The posting lists are appended to on a second thread while the calling one reads on; the
    // index is the same either way.
    bool append_on_own_thread = true;
};

// The block size the text is cut at: a block ends at the first line end past it. A search reads
// only its candidate blocks; at 8 KiB rather than 16 it reads a third less of them (mutex_lock in
// the Linux tree: 76 MB against 108) for an index a quarter larger (14.6% of the text, not 11.7%).
constexpr size_t kBlockBytes = 8 * 1024;
// Files larger than this are left uncovered, read whole by every search: their few blocks would
// cost the build seconds of reading for little narrowing.
constexpr uint64_t kLargestIndexedFile = uint64_t{256} << 20;

// The step of a local file system's clock: its timestamps come from a clock that moves on once
// a kernel tick (at most 10 ms), so two changes within one tick may leave the same times. FAT's
// are two seconds apart.
constexpr int64_t kClockStepNs = 20'000'000;
constexpr int64_t kFatClockStepNs = 2'000'000'000;

// The index, or null with `why_not` saying why (stopped, the root cannot be listed, the memory
// cap reached).
std::unique_ptr<TreeIndex> build_index(const BuildOptions& options,
                                       const std::atomic<bool>& running, std::string* why_not);

}  // namespace trovex::index
