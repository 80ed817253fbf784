#pragma once
// Keeps the cache folder from growing without end: every tree searched leaves its index there,
// and one searched once long ago, or deleted since, would otherwise keep its file for good.
// Only files named as cache_file_for names them, and their temporary files, are touched.
//
// Threads: stateless functions; another process pruning the same folder at once only makes an
// unlink fail, which is no error.

#include <cstddef>
#include <cstdint>
#include <string>

namespace trovex::index {

// Removes the cached indexes beyond the `keep` used last, and beyond `most_bytes` of them
// together (the one used last is always kept), and the temporary files of writes that never
// finished: those over an hour old, so that a write under way in another process is left alone.
void prune_cache_folder(const std::string& folder, size_t keep, uint64_t most_bytes);
// Notes that `file` was just read back, so that pruning keeps it before those used longer ago.
void note_cache_used(const std::string& file);

}  // namespace trovex::index
