#include "search/walk/FolderOpener.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "search/walk/LongPath.h"
#include "search/walk/WalkFolder.h"

namespace trovex::walk {

namespace {

// Only a base for openat and fstatat, never listed: an O_PATH open skips the open of the folder
// itself, which was a fifth of the opens of a search replayed from the index.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

FolderOpener::FolderOpener(int capacity) : slots_(static_cast<size_t>(std::max(capacity, 1))) {}

FolderOpener::~FolderOpener()
{
    CloseAll();
}

void FolderOpener::CloseAll()
{
    for (Slot& slot : slots_) {
        if (slot.fd >= 0)
            close(slot.fd);
        slot = Slot();
    }
}

FolderOpener::Slot* FolderOpener::Find(uint64_t serial)
{
    for (Slot& slot : slots_) {
        if (slot.fd >= 0 && slot.serial == serial) {
            slot.last_use = ++clock_;
            return &slot;
        }
    }
    return nullptr;
}

int FolderOpener::Descriptor(const WalkFolder& folder)
{
    if (const Slot* slot = Find(folder.serial))
        return slot->fd;
    const int fd = Open(folder);
    if (fd >= 0)
        Store(folder.serial, fd);
    return fd;
}

void FolderOpener::Keep(const WalkFolder& folder, int fd)
{
    if (Slot* slot = Find(folder.serial)) {
        close(slot->fd);
        slot->fd = fd;
        return;
    }
    Store(folder.serial, fd);
}

int FolderOpener::Open(const WalkFolder& folder)
{
    // The names from the nearest held folder down to `folder`, the last one first.
    std::vector<const char*> names;
    const WalkFolder* at = &folder;
    const Slot* base = nullptr;
    size_t length = 0;
    for (; at->parent != nullptr; at = at->parent) {
        if ((base = Find(at->serial)) != nullptr)
            break;
        names.push_back(at->parent->NameOf(*at->item));
        length += strlen(names.back()) + 1;
    }
    if (base == nullptr)
        base = Find(at->serial);  // the start folder
    if (base == nullptr || length >= PATH_MAX)
        return open_any_length(folder_path(folder).c_str(), kFolderFlags);
    std::string path;
    path.reserve(length);
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!path.empty())
            path.push_back('/');
        path.append(*name);
    }
    return openat(base->fd, path.c_str(), kFolderFlags);
}

void FolderOpener::Store(uint64_t serial, int fd)
{
    Slot* oldest = &slots_.front();
    for (Slot& slot : slots_) {
        if (slot.fd < 0) {
            oldest = &slot;
            break;
        }
        if (slot.last_use < oldest->last_use)
            oldest = &slot;
    }
    if (oldest->fd >= 0)
        close(oldest->fd);
    *oldest = Slot{serial, fd, ++clock_};
}

}  // namespace trovex::walk
