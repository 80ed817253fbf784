/*
 * Small helpers over POSIX calls: whole reads and writes, copies of bytes and extended attributes,
 * a folder sync and path splitting. They keep no state between calls. Descriptors passed in stay
 * the caller's to close; only SyncFolder opens and closes one of its own. CopyBytes falls back on
 * ReadAll and WriteAll where the kernel cannot do the copy.
 */
#include "search/edit/FileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace trovex::edit::file_ops {

bool ReadAll(int fd, std::string* out, size_t size_hint)
{
    out->clear();
    // The one spare byte lets a file of exactly size_hint bytes reach end of file without growing
    // the buffer: the last read still has room and returns 0. A wrong hint costs only time, as the
    // buffer grows when full and is cut to the bytes read.
    out->resize(size_hint + 1);
    size_t used = 0;
    for (;;) {
        if (used == out->size()) {
            out->resize(out->size() * 2 + 4096);
        }
        const ssize_t got = read(fd, out->data() + used, out->size() - used);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            break;
        }
        used += static_cast<size_t>(got);
    }
    out->resize(used);
    return true;
}

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t put = write(fd, data.data(), data.size());
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // write may take fewer bytes than offered, so the loop goes on with the rest.
        data.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

bool CopyExtendedAttributes(int from, int to)
{
    ssize_t size = flistxattr(from, nullptr, 0);
    if (size <= 0) {
        // Zero means there are no attributes, and ENOTSUP that the source's file system has none
        // to give; both count as copied.
        return size == 0 || errno == ENOTSUP;
    }
    std::vector<char> names(static_cast<size_t>(size));
    size = flistxattr(from, names.data(), names.size());
    if (size < 0) {
        return false;
    }
    std::vector<char> value;
    // The list is a run of NUL-terminated names, so each step is the name's length plus one.
    for (const char* name = names.data(); name < names.data() + size;
         name += std::strlen(name) + 1) {
        const ssize_t length = fgetxattr(from, name, nullptr, 0);
        if (length < 0) {
            return false;
        }
        value.resize(static_cast<size_t>(length));
        if (fgetxattr(from, name, value.data(), value.size()) != length) {
            return false;
        }
        if (fsetxattr(to, name, value.data(), value.size(), 0) != 0) {
            const bool privileged =
                std::strncmp(name, "security.", 9) == 0 || std::strncmp(name, "trusted.", 8) == 0;
            if (!(privileged && (errno == EPERM || errno == EACCES || errno == ENOTSUP))) {
                return false;
            }
        }
    }
    return true;
}

bool CopyBytes(int from, int to)
{
    off_t in = 0;
    for (;;) {
        // The call advances `in` but not the file offset of `from`, while a null output offset
        // makes it advance that of `to`. If it gives up partway, seeking `from` to `in` lines both
        // up for the fallback to continue.
        const ssize_t moved = copy_file_range(from, &in, to, nullptr, size_t{1} << 30, 0);
        if (moved == 0) {
            return true;
        }
        if (moved > 0) {
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
            return false;
        }
        break;
    }
    // A file system copy_file_range does not serve: the bytes through a buffer.
    std::string bytes;
    if (lseek(from, in, SEEK_SET) < 0 || !ReadAll(from, &bytes, 1 << 16)) {
        return false;
    }
    return WriteAll(to, bytes);
}

bool SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // "/a" gives "/" rather than an empty string, and "a/b" gives "a".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Reason(std::string_view what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

}  // namespace trovex::edit::file_ops
