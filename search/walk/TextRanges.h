#pragma once
// The parts of a file a search needs to read, when an index tells it the rest holds no match:
// runs of whole lines, each where it lies in the file with the number of its first line.
//
// Threads: a plain value, made and read by the thread that scans the file.

#include <cstdint>
#include <limits>
#include <vector>

#include "search/source/FileStamp.h"

namespace trovex::walk {

struct TextRange {
    static constexpr int64_t kToTheEnd = std::numeric_limits<int64_t>::max();

    uint64_t offset = 0;  // of its first byte, which begins a line
    uint64_t end = 0;     // past its last byte, which ends a line or the file
    int64_t first_line = 1;
    // The lines it holds: the line ends in it. kToTheEnd for a range that ends the file.
    int64_t lines = kToTheEnd;
};

struct TextRanges {
    std::vector<TextRange> ranges;  // ascending, apart, none empty
    // The version of the file the ranges were taken from: a file opened as any other is read
    // whole.
    source::FileStamp file;
};

}  // namespace trovex::walk
