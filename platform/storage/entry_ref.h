#pragma once
// A reference to a file-system entry by its directory and its name. The entry need not exist.
// On this system the directory is held as an absolute path.

#include <string>

#include "platform/support/SupportDefs.h"

struct entry_ref {
    entry_ref() = default;
    // `directory` is the absolute path of the directory holding the entry, `leaf` the entry's name.
    entry_ref(const char* directory, const char* leaf);

    // B_OK when `name` is a single path component (no '/'), B_BAD_VALUE otherwise.
    status_t set_name(const char* leaf);
    bool operator==(const entry_ref&) const = default;

    // The full path, or "" for an empty reference.
    std::string FullPath() const;
    bool IsEmpty() const { return name.empty(); }

    std::string directory;  // absolute path of the parent directory
    std::string name;       // the entry's leaf name
};
