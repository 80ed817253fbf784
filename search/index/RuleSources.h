#pragma once
// The rule files that decide what a walk of `root` skipping filtered entries leaves out, from
// where no watch of the tree's folders sees them: the user's git configuration and global
// excludes file, and in `root` and every folder above it the `.git` entry, its info/exclude, the
// `.gitignore` and the `.ignore`; inside the tree, the `.git` entry and info/exclude of each
// folder in `git_folders` (relative paths). A `.git` that is a file brings the info/exclude of
// the git folder it names, and that folder's `commondir`. Their identities (zero for one that is
// absent), in a fixed order: two equal lists mean those rules are as they were.
//
// Threads: a pure function of the file system; any thread.

#include <string>
#include <vector>

#include "search/index/FileIdentity.h"

namespace trovex::index {

std::vector<FileIdentity> rule_sources(const std::string& root,
                                       const std::vector<std::string>& git_folders);

}  // namespace trovex::index
