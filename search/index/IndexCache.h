#pragma once
// The index kept on disk between runs, one file per tree and mode under the cache folder
// ($XDG_CACHE_HOME/trovex, by default ~/.cache/trovex). Written whole to a temporary file and
// renamed over the old one, so a reader sees the old index or the new, never half of one. A file
// that is damaged or from another version is ignored with a note on stderr. The index read back
// answers for a file only once its identity is checked (the caller's IndexedSearch does).
//
// Threads: stateless functions; two writers of one file race only as to which rename wins.

#include <memory>
#include <string>

#include "search/index/TreeIndex.h"

namespace trovex::index {

// The cache folder: $XDG_CACHE_HOME/trovex, or ~/.cache/trovex; empty when neither is known.
std::string default_cache_folder();
// The file that holds the index of `root` read with or without `skip_filtered`.
std::string cache_file_for(const std::string& folder, const std::string& root, bool skip_filtered);
// Writes `index` to `file` (creating its folder); false when it could not.
bool save_index(const TreeIndex& index, const std::string& file);
// The index in `file`, for `root` and `skip_filtered`; null when there is none, or it is damaged,
// from another version or of another tree (the first two noted on stderr).
std::unique_ptr<TreeIndex> load_index(const std::string& file, const std::string& root,
                                      bool skip_filtered);

}  // namespace trovex::index
