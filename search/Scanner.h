#pragma once
// The file scanner: searches one file for the search string and records each occurrence as a hit
// entry and a hit row under the file's row. Runs on the search thread only.

#include <cstdint>

class BStringItem;

// Searches the file named in `filename` for `search_string` (already lowered when ignore case is
// on) and adds a hit row under `file_row` for every occurrence, in the order found. Returns true
// when at least one occurrence was found, whether or not each could be recorded. Only regular
// files (or links to them) are read; anything else yields no hit. Stops within about a megabyte of
// reading once `search_in_progress_flag` is lowered, and stops recording when the match list is
// full.
bool Sleuthex(BStringItem* file_row);

// Opens `path` for reading the way the scanner does: any length, never blocking on a FIFO or a
// device, and only when the opened descriptor is a regular file. Returns the descriptor, or -1;
// `size` receives the file's size at open.
int open_regular_file(const char* path, uint64_t* size);
