#pragma once
// What a replace is asked to do and what it did: the files with their chosen hits, and the
// outcome. Plain values, passed between the window, the batch and the journal; no locks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "search/source/FileStamp.h"

namespace trovex::edit {

// One hit chosen for replacing, where the search saw it.
struct ChosenHit {
    int64_t line_number = 0;  // 1-based; lines end at '\n'
    size_t column = 0;        // byte offset in the line (of the decoded UTF-8 text for UTF-16)
    size_t length = 0;        // bytes the hit covers
    std::string text;         // the bytes the search matched
};

// A file to edit: its path as the search named it, the stamp the search took and the chosen
// hits, in order of line then column, none overlapping another.
struct FileEdit {
    std::string path;
    source::FileStamp stamp;
    std::vector<ChosenHit> hits;
};

struct ReplaceFailure {
    std::string path;
    std::string reason;  // strerror's text, or what the step that failed was
};

// What a batch did. Every file handed in lands in exactly one of files_written, changed_since,
// left_alone, write_failed or not_reached (cancelled before it was read).
struct ReplaceOutcome {
    uint64_t replaced = 0;       // occurrences written
    uint64_t files_written = 0;  // files renamed into place
    // Files that differ from the version the search read (stamp, or a chosen hit that no longer
    // stands at its line and column with its text), or were removed since: not written.
    uint64_t changed_since = 0;
    // Files never written by rule: binary, more than one hard link, no write permission bit,
    // a folder that cannot be written, UTF-16 that would not encode back byte for byte.
    uint64_t left_alone = 0;
    uint64_t write_failed = 0;  // failures, one reason each in `failures`
    uint64_t not_reached = 0;
    bool cancelled = false;
    std::vector<ReplaceFailure> failures;
};

}  // namespace trovex::edit
