#pragma once
// What says a file is still the one the index read: its device, inode, size and the times of its
// last change of content and of status. Equal identities are taken for equal bytes.
//
// Threads: a value type.

#include <sys/stat.h>

#include <cstdint>

namespace trovex::index {

struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t mtime_ns = 0;
    int64_t ctime_ns = 0;

    static FileIdentity Of(const struct stat& st);
    bool operator==(const FileIdentity&) const = default;
};

}  // namespace trovex::index
