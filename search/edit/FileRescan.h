#pragma once
// Threads: one searcher per thread, as always.

#include <string>
#include <vector>

#include "search/edit/ReplaceBatch.h"
#include "search/match/FileSearcher.h"

namespace trovex::edit {

// Reads the file at `path` as the search's scanner does (a UTF-16 file decoded) with `searcher`
// and fills *out with every hit, chosen, and the stamp taken on the descriptor read. For a caller
// that has no hits of its own to hand over (a replace of every hit of a list of files). False when
// the file cannot be opened or read.
bool RescanFile(match::FileSearcher& searcher, const std::string& path, FileEdit* out);

// For hits the search's rows cannot give whole (an excerpt of a long line, a text shortened to
// fit, a match longer than a row marks): reads the file at `path` again with the search's
// `searcher` and gives *out the hits at `indexes` (ascending, from 0) among the file's hits in
// order, the same the search found as long as the file is still the version `stamp` names. False
// (and *out as it was) when it is not, or cannot be read, or has fewer hits: the batch then finds
// it changed since.
bool RescanHitsAt(match::FileSearcher& searcher, const std::string& path,
                  const source::FileStamp& stamp, const std::vector<size_t>& indexes,
                  std::vector<ChosenHit>* out);

}  // namespace trovex::edit
