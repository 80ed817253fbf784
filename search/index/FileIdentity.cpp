/*
 * Builds an identity from a stat result and checks a stored one against a fresh look at the name,
 * without opening the file.
 */
#include "search/index/FileIdentity.h"

#include <fcntl.h>

namespace trovex::index {

FileIdentity FileIdentity::Of(const struct stat& st)
{
    FileIdentity identity;
    identity.device = static_cast<uint64_t>(st.st_dev);
    identity.inode = static_cast<uint64_t>(st.st_ino);
    identity.size = static_cast<uint64_t>(st.st_size);
    identity.mtime_ns = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    identity.ctime_ns = int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec;
    return identity;
}

bool FileIdentity::IsFileAt(int folder_fd, const char* name, int flags) const
{
    struct stat st;
    // Order matters: st holds a result just when fstatat succeeds.
    return fstatat(folder_fd, name, &st, flags) == 0 && S_ISREG(st.st_mode) && Of(st) == *this;
}

}  // namespace trovex::index
