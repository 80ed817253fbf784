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
    // Whether `name` in the folder `folder_fd` (AT_FDCWD: a path) is a regular file with this
    // identity, looked at with fstatat's `flags`.
    bool IsFileAt(int folder_fd, const char* name, int flags) const;
    bool operator==(const FileIdentity&) const = default;
};

}  // namespace trovex::index
