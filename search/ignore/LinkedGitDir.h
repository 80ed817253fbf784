#pragma once
// Where the rules of a work tree whose `.git` is a file (a linked worktree, a submodule) live:
// the file names the git folder (`gitdir: <path>`, relative to the work tree), and a linked
// worktree's git folder names the shared one in `commondir`, which holds info/exclude.
//
// Threads: a pure function of the file system; any thread.

#include <string>

namespace trovex::ignore {

struct LinkedGitDir {
    std::string commondir;     // the git folder's `commondir` file, which may name another
    std::string info_exclude;  // the info/exclude file that holds the work tree's rules
};

// For the `.git` file whose contents are `git_file` in the work tree folder `folder` (absolute,
// ending in '/'); both paths empty when the file names no git folder.
LinkedGitDir linked_git_dir(const std::string& git_file, const std::string& folder);

}  // namespace trovex::ignore
