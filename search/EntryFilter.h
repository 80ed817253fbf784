#pragma once
// The walk's filter stage: for each entry a folder lists, before anything of it is opened,
// whether the walk visits it and as what. Today it goes by the entry's kind (devices, FIFOs and
// sockets are never visited, folders only with subfolders on) and by the search's extension
// list. Rules that go by name (hidden entries, rules a folder carries for its entries) belong
// here too: what a folder's rules say, made from its parent's when the folder is listed, would be
// held by its WalkFolder and asked here.
//
// Threads: immutable once built; the search thread and the workers ask it at once.

#include <string>

#include "search/WalkTree.h"

class SearchJob;

class EntryFilter {
  public:
    enum class Visit {
        kSkip,    // not visited at all
        kFile,    // scanned
        kFolder,  // listed and walked
    };

    // Reads the job's options; `job` outlives the filter.
    explicit EntryFilter(const SearchJob& job);

    // What the walk does with the entry `name`, of kind `type` (a DT_ value, never DT_UNKNOWN),
    // listed in `folder`. `folder_path` caches the folder's full path for the entries that need
    // it: empty until the first of them builds it.
    Visit Classify(const WalkFolder& folder, const char* name, unsigned char type,
                   std::string* folder_path) const;

  private:
    const SearchJob& job_;
};
