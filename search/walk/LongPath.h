#pragma once
// Opening paths of any length.

namespace trovex::walk {

// Opens `path` with `flags` (as open(2) does), also when it is longer than the system takes in
// one call: then a piece of at most PATH_MAX bytes at a time, cut at slashes, each relative to the
// folder the pieces before it lead to. Returns the descriptor, or -1 with errno set.
int open_any_length(const char* path, int flags);

}  // namespace trovex::walk
