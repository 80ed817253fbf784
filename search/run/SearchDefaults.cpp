#include "search/run/SearchDefaults.h"

#include <sys/resource.h>

#include <algorithm>

#include "search/run/UsableProcessors.h"

namespace trovex::run {

int default_worker_count()
{
    // The search thread mostly waits for the workers, and a worker waits in the kernel for each
    // file it opens, so one a processor leaves cores idle (on two cores three workers beat one by
    // a fifth).
    return usable_processor_count() + 1;
}

int folder_descriptor_budget()
{
    constexpr int kMost = 256;
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kMost;
    return static_cast<int>(std::min<rlim_t>(kMost, limit.rlim_cur / 4));
}

SearchJob::Limits search_limits_for(int workers, size_t ahead_cap)
{
    SearchJob::Limits limits;
    limits.workers = workers >= 0 ? workers : default_worker_count();
    limits.adapt_workers = workers < 0;
    limits.folder_descriptors = folder_descriptor_budget();
    if (ahead_cap > 0)
        limits.ahead_cap = ahead_cap;
    return limits;
}

}  // namespace trovex::run
