/*
 * Reads a folder's entries in batches straight from the kernel and hands them to a callback; the
 * listing hash is built by one such callback, folding entries in the order they come. A reading
 * starts at the descriptor's current position and moves it, so reading the same descriptor again
 * needs a rewind first.
 */
#include "search/walk/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace trovex::walk {

namespace {

unsigned char type_of(mode_t mode)
{
    if (S_ISDIR(mode))
        return DT_DIR;
    if (S_ISREG(mode))
        return DT_REG;
    if (S_ISLNK(mode))
        return DT_LNK;
    return DT_UNKNOWN;  // a device, FIFO or socket: never read
}

}  // namespace

bool read_folder_listing(int fd,
                         const std::function<bool(const char* name, unsigned char type)>& visit)
{
    // Shared by all readings on this thread, and `name` points into it: `visit` must not start
    // another reading, and must copy a name it wants to keep.
    alignas(8) static thread_local char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = getdents64(fd, buffer, sizeof buffer);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            // Advanced before the entry is looked at, so that each `continue` below moves on to
            // the next one.
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st;
                if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;  // gone since it was listed
                type = type_of(st.st_mode);
            }
            if (!visit(name, type))
                return false;
        }
    }
}

// Name bytes stay below 0x100 and the closing value does not, so the names "ab", "c" and "a", "bc"
// feed in different sequences.
uint64_t mix_listing_hash(uint64_t hash, const char* name, unsigned char type)
{
    constexpr uint64_t kPrime = 1099511628211ull;
    for (const char* at = name; *at != '\0'; ++at)
        hash = (hash ^ static_cast<unsigned char>(*at)) * kPrime;
    // The type and a separator the names cannot hold.
    hash = (hash ^ (0x100u | type)) * kPrime;
    return hash;
}

bool hash_folder_listing(int fd, uint64_t* hash)
{
    *hash = kEmptyListingHash;
    return read_folder_listing(fd, [hash](const char* name, unsigned char type) {
        *hash = mix_listing_hash(*hash, name, type);
        return true;
    });
}

}  // namespace trovex::walk
