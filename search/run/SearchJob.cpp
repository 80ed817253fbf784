/*
 * Fills in one search's fixed settings, taking over the path, scope and matcher; no index is used
 * until UseIndex names one.
 */
#include "search/run/SearchJob.h"

#include <utility>

namespace trovex::run {

// The folder descriptor limit goes to both the walk's options and limits_.
SearchJob::SearchJob(std::string start_path, bool subdirectories, walk::ExtensionFilter scope,
                     std::unique_ptr<match::Matcher> matcher, SearchReport& report,
                     SearchCounters& counters, const std::atomic<bool>* keep_going,
                     const Limits& limits, bool skip_filtered)
    : walk_{std::move(start_path), subdirectories, std::move(scope), skip_filtered,
            limits.folder_descriptors},
      matcher_(std::move(matcher)), report_(report), counters_(counters), stop_(keep_going),
      limits_(limits)
{
}

}  // namespace trovex::run
