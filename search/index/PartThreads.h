#pragma once
// Work cut into parts that may run side by side: the looks and watches of an index read back
// from the cache, which the kernel serves at once on several processors.
//
// Threads: run_in_parts starts its threads and joins them all before it returns.

#include <cstddef>
#include <functional>

namespace trovex::index {

// Runs part(0) to part(parts - 1) and returns once every one is done: part 0 on the calling
// thread, each other on a thread of its own, or on the calling thread when no thread can be had.
// `part` must not throw.
void run_in_parts(size_t parts, const std::function<void(size_t part)>& part);

}  // namespace trovex::index
