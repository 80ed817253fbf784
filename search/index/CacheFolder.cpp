/*
 * Prunes a folder of index files in one listing: names are sorted into indexes, temporaries and
 * the rest, stale temporaries go during the listing and surplus indexes after it. Modification
 * time stands for last use, which works because noting a use resets it.
 */
#include "search/index/CacheFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace trovex::index {

namespace {

enum class CacheName { kOther, kIndex, kTemporary };

// "index-" and 16 hex digits, "-text" or not, ".bin": an index; the same and a dot and the six
// characters mkostemp puts there: a temporary file of its write.
CacheName classify(std::string_view name)
{
    constexpr std::string_view kPrefix = "index-";
    constexpr size_t kDigits = 16;
    // The length test keeps the later substr calls within the name, since a start past the end
    // throws.
    if (name.substr(0, kPrefix.size()) != kPrefix || name.size() < kPrefix.size() + kDigits)
        return CacheName::kOther;
    for (char c : name.substr(kPrefix.size(), kDigits)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return CacheName::kOther;
    }
    std::string_view rest = name.substr(kPrefix.size() + kDigits);
    if (rest.substr(0, 5) == "-text")
        rest.remove_prefix(5);
    if (rest == ".bin")
        return CacheName::kIndex;
    constexpr size_t kTemporaryTail = 1 + 6;
    // For ".bin.a1B2c3" the length is 4 + 7 = 11.
    return rest.size() == 4 + kTemporaryTail && rest.substr(0, 5) == ".bin." ? CacheName::kTemporary
                                                                             : CacheName::kOther;
}

struct CachedIndex {
    std::string name;
    struct timespec used;
    uint64_t bytes;
};

bool used_later(const CachedIndex& a, const CachedIndex& b)
{
    if (a.used.tv_sec != b.used.tv_sec)
        return a.used.tv_sec > b.used.tv_sec;
    return a.used.tv_nsec > b.used.tv_nsec;
}

}  // namespace

void prune_cache_folder(const std::string& folder, size_t keep, uint64_t most_bytes)
{
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return;
    const int fd = dirfd(listing);
    constexpr time_t kAbandonedAfter = 3600;
    const time_t now = time(nullptr);
    std::vector<CachedIndex> indexes;
    while (const dirent* entry = readdir(listing)) {
        const CacheName kind = classify(entry->d_name);
        struct stat st;
        // Links are not followed, so a symbolic link with a matching name is left alone.
        if (kind == CacheName::kOther ||
            fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (kind == CacheName::kTemporary) {
            if (now - st.st_mtim.tv_sec > kAbandonedAfter)
                unlinkat(fd, entry->d_name, 0);
            continue;
        }
        indexes.push_back({entry->d_name, st.st_mtim, static_cast<uint64_t>(st.st_size)});
    }
    std::sort(indexes.begin(), indexes.end(), used_later);
    uint64_t kept_bytes = 0;
    for (size_t i = 0; i < indexes.size(); ++i) {
        // Sizes of removed files stay in the sum, so once it passes the cap every older index goes
        // too: with a cap of 100 and sizes 60, 50, 10 the sums are 60, 110, 120 and just the first
        // stays.
        kept_bytes += indexes[i].bytes;
        if (i > 0 && (i >= keep || kept_bytes > most_bytes))
            unlinkat(fd, indexes[i].name.c_str(), 0);
    }
    closedir(listing);
}

void note_cache_used(const std::string& file)
{
    // A null times argument sets access and modification time to now; the latter is what pruning
    // sorts by.
    utimensat(AT_FDCWD, file.c_str(), nullptr, 0);
}

}  // namespace trovex::index
