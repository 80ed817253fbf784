#pragma once
// The walk's filter stage: for each entry a folder lists, before anything of it is opened,
// whether the walk visits it and as what. It goes by the entry's kind (devices, FIFOs and
// sockets are never visited, folders only with subfolders on), then, when the options skip filtered
// entries, by its name (one that begins with "." is hidden) and by the ignore rules of its folder
// (WalkFolder::ignore, made from the parent's when the folder is listed), and last by the
// search's extension list. An ignored folder is therefore never opened, nor an ignored file.
//
// Threads: immutable once built; the search thread and the workers ask it at once.

#include <string>

#include "search/walk/WalkFolder.h"

namespace trovex::walk {

struct WalkOptions;

class EntryFilter {
  public:
    enum class Visit {
        kSkip,      // not visited at all
        kFiltered,  // not visited: hidden or ignored, and counted as skipped
        kFile,      // scanned
        kFolder,    // listed and walked
    };

    // `options` outlive the filter.
    explicit EntryFilter(const WalkOptions& options);

    // What the walk does with the entry `name`, of kind `type` (a DT_ value, never DT_UNKNOWN),
    // listed in `folder` (whose `ignore` is set once the folder's own rules are read).
    // `folder_path` caches the folder's full path for the entries that need it: empty until the
    // first of them builds it.
    Visit Classify(const WalkFolder& folder, const char* name, unsigned char type,
                   std::string* folder_path) const;

  private:
    const WalkOptions& options_;
};

}  // namespace trovex::walk
