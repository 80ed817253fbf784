#pragma once
// What a walk visits: where it starts, how deep it goes and what it leaves out. Fixed for the
// walk's life, so that the walker, its filter and the workers read it at once without a lock.

#include <string>

#include "search/walk/ExtensionFilter.h"

namespace trovex::walk {

struct WalkOptions {
    std::string start_path;
    bool subdirectories = true;
    ExtensionFilter scope;
    // Leaves out hidden entries, those the ignore rules exclude and binary files (EntryFilter).
    bool skip_filtered = false;
    int folder_descriptors = 256;  // most folder descriptors all threads hold open at a time
};

}  // namespace trovex::walk
