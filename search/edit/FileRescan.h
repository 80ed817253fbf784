#pragma once
// Threads: one searcher per thread, as always.

#include <string>

#include "search/edit/ReplaceBatch.h"
#include "search/match/FileSearcher.h"

namespace trovex::edit {

// Reads the file at `path` as the search's scanner does (a UTF-16 file decoded) with `searcher`
// and fills *out with every hit, chosen, and the stamp taken on the descriptor read. For a caller
// that has no hits of its own to hand over (a replace of every hit of a list of files). False when
// the file cannot be opened or read.
bool RescanFile(match::FileSearcher& searcher, const std::string& path, FileEdit* out);

}  // namespace trovex::edit
