#pragma once
// How a folder's entries are read: every entry but "." and "..", in the order the system lists
// them, each with its type (one the listing does not give is looked up; an entry gone by then is
// left out). The walk lists folders this way, and the index tells by the same reading whether a
// folder still lists as it did: the hash of a listing changes with any entry added, removed,
// renamed, retyped or listed in another place.
//
// Threads: pure functions of the folder; each thread has its own read buffer.

#include <cstdint>
#include <functional>

namespace trovex::walk {

constexpr uint64_t kEmptyListingHash = 14695981039346656037ull;

// Hands each entry of the open folder `fd` to `visit`, which returns false to stop the reading.
// False when the reading failed or was stopped.
bool read_folder_listing(int fd,
                         const std::function<bool(const char* name, unsigned char type)>& visit);
// The listing's hash with the entry `name` of type `type` after the ones hashed into `hash`.
uint64_t mix_listing_hash(uint64_t hash, const char* name, unsigned char type);
// The hash of the whole listing of `fd`; false when it could not be read.
bool hash_folder_listing(int fd, uint64_t* hash);

}  // namespace trovex::walk
