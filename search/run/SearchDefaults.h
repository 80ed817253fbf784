#pragma once
// The limits a search gets unless it is told otherwise: how many workers, and how many folder
// descriptors they may keep open. The program's settings and the tests' harness read them here.
//
// Threads: any; each call reads the process's state (its processors, its open-file limit) anew.

#include <cstddef>

#include "search/run/SearchJob.h"

namespace trovex::run {

// Workers started for the default setting: one for each processor this process may run on (its
// affinity mask, its cgroup's quota, not the machine's), and one more. How many of them take
// tasks is measured while the search runs (WorkerGate).
int default_worker_count();

// How many folders may keep a descriptor open at once: a part of the open-file limit, so deep
// trees and the files being read never run out of descriptors.
int folder_descriptor_budget();

// The limits of a search started now: `workers` workers, or below 0 the default count, let in
// as they help; a look-ahead cap of `ahead_cap` bytes, or the default for 0.
SearchJob::Limits search_limits_for(int workers, size_t ahead_cap);

}  // namespace trovex::run
