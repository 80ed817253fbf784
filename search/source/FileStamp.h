#pragma once
// Threads: a plain value; copy it freely.

#include <sys/stat.h>

#include <cstdint>

namespace trovex::source {

// What identifies the version of a file that was read: taken with fstat on the descriptor the
// reader opened, so it names the very file whose bytes were read. A file edited in place changes
// its size or modification time; one replaced by a rename changes its inode; the change time
// catches the rest (a touch back of the modification time, a chmod).
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;  // -1: no stamp taken
    int64_t mtime_ns = 0;
    int64_t ctime_ns = 0;

    static FileStamp Of(const struct stat& st)
    {
        return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                static_cast<int64_t>(st.st_size),
                st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
    }
    // The stamp of the open file fd; an empty one (size -1) when fstat fails.
    static FileStamp OfDescriptor(int fd)
    {
        struct stat st {};
        return fstat(fd, &st) == 0 ? Of(st) : FileStamp{};
    }
    bool taken() const { return size >= 0; }
    bool operator==(const FileStamp&) const = default;
};

}  // namespace trovex::source
