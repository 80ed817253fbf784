#pragma once
// The index kept on disk between runs, one file per tree and mode under the cache folder
// ($XDG_CACHE_HOME/trovex, by default ~/.cache/trovex). Written whole to a temporary file and
// renamed over the old one, so a reader sees the old index or the new, never half of one. A file
// that is damaged or from another version is ignored with a note on stderr. The index read back
// answers for a file only once its identity is checked (the caller's IndexedSearch does).
//
// Threads: stateless functions; two writers of one file race only as to which rename wins. A
// load runs its CacheReading on a thread of its own, joined before it returns.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "search/index/TreeIndex.h"

namespace trovex::index {

// The cache folder: $XDG_CACHE_HOME/trovex, or ~/.cache/trovex; empty when neither is known.
std::string default_cache_folder();
// The file that holds the index of `root` read with or without `skip_filtered`.
std::string cache_file_for(const std::string& folder, const std::string& root, bool skip_filtered);
// Writes `index` to `file` (creating its folder); false when it could not.
bool save_index(const TreeIndex& index, const std::string& file);
// What a reader does with the cached index while the file is read: both run, one after the other,
// on a thread of its own, and only when the file is of the tree asked for. What they are given is
// not yet known sound: if the file turns out damaged, the caller drops what it made of it along
// with the index.
struct CacheReading {
    // The index's folders (relative paths, "" the root), as soon as they are read.
    std::function<void(const std::vector<std::string>& folders)> folders_read;
    // Then the index, decoded and sealed, while its checksum runs; not called when it does not
    // decode.
    std::function<void(const TreeIndex& index)> index_read;
};
// The index in `file`, for `root` and `skip_filtered`; null when there is none, or it is damaged,
// from another version or of another tree (the first two noted on stderr). What `reading` was
// given is done with by the time this returns, whatever it returns.
std::unique_ptr<TreeIndex> load_index(const std::string& file, const std::string& root,
                                      bool skip_filtered, const CacheReading& reading = {});

}  // namespace trovex::index
