#pragma once
// Looks at the disk against an index's record of its walk: whether the folders, their listings
// and the files are still what the record holds, so that the record may stand in for a walk.
//
// Threads: pure functions of the index (immutable) and the file system; any thread. One may
// look from threads of its own, joined before it returns.

#include <functional>
#include <string>
#include <unordered_set>

#include "search/index/TreeIndex.h"
#include "search/index/TreeWatcher.h"

namespace trovex::index {

// Whether every folder of `index`'s record is still the one it recorded: none has had an entry
// added, removed or renamed. Looked at from up to `threads` threads at once.
bool folders_as_recorded(const TreeIndex& index, int threads = 1);
// Whether every rule file inside the tree that `index`'s record holds is still the one it found
// (RecordedRuleFile). A rule file made or removed since shows in its folder's listing instead.
bool rule_files_as_recorded(const TreeIndex& index);
// Whether a walk would list every folder of `index` as its record holds it, though the watch saw
// `dirty` files change: none of them is a rule file, and each folder an entry came into or left
// (`relisted`) still lists as it did (a file saved by a rename over it, a file made and removed).
bool listings_as_recorded(const TreeIndex& index, const DirtyPaths& dirty,
                          const std::unordered_set<std::string>& relisted);
// Whether every file of `index`'s record that a replay settles is still the one it holds, looked at
// folder by folder. False at the first that differs, or once `keep_going` says no.
bool files_as_recorded(const TreeIndex& index, const std::function<bool()>& keep_going);

}  // namespace trovex::index
