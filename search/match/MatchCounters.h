#pragma once

#include <cstdint>

namespace trovex::match {

// What a FileSearcher counts besides its hits, summed over every stream it searched. Kept by the
// searcher's own thread; whoever reads it sums the searchers once their threads are done.
struct MatchCounters {
    // Lines whose search hit an engine limit (a pattern that backtracks without end): they give
    // no rows.
    uint64_t lines_too_complex = 0;
    // Lines read (with RegexLimits::count_lines), and of them the lines the regex engine ran on
    // (the rest the prefilter ruled out). The literal searcher counts neither.
    uint64_t lines = 0;
    uint64_t lines_matched = 0;
};

}  // namespace trovex::match
