#pragma once
// What a search has done so far, as one copy: the counts the result window's status line shows
// while the search runs and how it ended. Plain data, so any layer can hold one.

#include <cstdint>
#include <string>

namespace trovex::run {

struct SearchProgress {
    enum class Phase {
        kIdle,  // no search has started yet
        kRunning,
        kDone,       // the walk went through the whole tree
        kCancelled,  // stopped by "Cancel" (or at quit) before the walk was through
        kTruncated,  // stopped because the match list was full
        kNoFolder,   // the start folder could not be opened; nothing was searched
    };

    int64_t search = 0;  // the search's number (0 before the first)
    Phase phase = Phase::kIdle;
    int64_t files_searched = 0;   // files that passed the filter and were opened
    int64_t hits = 0;             // hit rows recorded
    int64_t files_with_hits = 0;  // file rows kept
    int64_t skipped = 0;          // hidden, ignored and binary entries left out by the filter
    int64_t unreadable = 0;       // files and folders that could not be opened or read
    int64_t too_complex = 0;      // lines the pattern gave up on at its match limits
    int64_t row_limit = 0;        // how many rows the match list could hold for this search
    double seconds = 0.0;         // since the start; frozen at the end
    bool indexed = false;         // the index left unread the files it knew to hold no match
    std::string folder;           // running: the folder being searched; kNoFolder: the start folder
    std::string start;            // the start folder as the walk names it (file rows begin so)
};

}  // namespace trovex::run
