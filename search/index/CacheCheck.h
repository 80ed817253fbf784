#pragma once
// The check of an index read back from the cache, made by the first searches that replay its
// walk: each file the replay settles is looked at (its identity against the index's) on the way,
// and each it leaves to the search (a candidate) as the search takes it, so that once one search
// has looked at every file and found none changed, with the watch on since before it began, the
// index is as true as a freshly built one.
//
// Threads: shared by the index service and the searches that check; the counts are atomic and
// order nothing; the service reads them once a search is over.

#include <atomic>
#include <cstdint>

namespace trovex::index {

struct CacheCheck {
    uint64_t files_to_check = 0;  // set before any search shares it
    std::atomic<uint64_t> files_checked{0};
    std::atomic<bool> changed{false};  // a file or folder is not what the index holds

    bool Passed() const
    {
        return !changed.load(std::memory_order_relaxed) &&
               files_checked.load(std::memory_order_relaxed) >= files_to_check;
    }
};

}  // namespace trovex::index
