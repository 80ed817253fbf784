#pragma once
// The file scanner: searches one file for the search string and reports each occurrence as a hit
// of the file the report has begun. Runs on the search thread only.

#include <sys/types.h>

#include <cstdint>

class SearchReport;

// Searches the file named in `filename` for `search_string` (already lowered when ignore case is
// on) and reports every occurrence to `report`, in the order found, as hits of the file it has
// begun. Returns true when at least one occurrence was found, whether or not each could be
// recorded. Only regular files (or links to them) are opened; anything else yields no hit and is
// never opened, since opening a device can act on it. Stops within about a megabyte of reading
// once `search_in_progress_flag` is lowered or the report is full.
//
// `known_kind` is the entry's kind (S_IFMT bits) as the directory listing gave it, sparing a
// look at the node: S_IFREG is opened at once, any other kind but S_IFLNK yields no hit without
// a system call, and S_IFLNK or 0 (not known) is looked at first.
bool Sleuthex(SearchReport* report, mode_t known_kind = 0);

// Opens `path` for reading the way the scanner does: any length, never blocking, and never
// opening anything that is not a regular file (the node is looked at through an O_PATH
// descriptor, which opens nothing, unless `known_kind` already says S_IFREG). The opened
// descriptor is checked again, against a swap in between. Returns the descriptor, or -1; `size`
// receives the file's size at open. errno is 0 when the path names something that is no regular
// file (nothing failed), and says why otherwise.
int open_regular_file(const char* path, uint64_t* size, mode_t known_kind = 0);

// How many regular files the search has opened and read (its workers and Sleuthex) since the
// count was last reset.
int64_t scanned_file_count();
void reset_scanned_file_count();
