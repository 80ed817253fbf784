#pragma once
// File-system helpers of the storage kit, over POSIX. Paths here are absolute and lexically
// normal (see NormalizeLexically). Every call works for paths longer than PATH_MAX: such a path is
// opened a few components at a time with openat, so nothing is ever copied into a fixed buffer.

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/support/SupportDefs.h"

namespace kit_internal {

// The kit's status for a failed call's errno.
status_t StatusFromErrno(int error);

// Resolves "." and "..", repeated slashes and a trailing slash without touching the file system.
// `absolute` starts with '/'; ".." at the root stays at the root.
std::string NormalizeLexically(std::string_view absolute);

// `path` made absolute against the current directory, then lexically normal. False (and errno
// set) when the current directory cannot be had.
bool MakeAbsolute(const char* path, std::string* absolute);

// The parent of a normal absolute path ("/" for "/" itself) and its last component ("" for "/").
std::string ParentOf(const std::string& path);
std::string_view LeafOf(const std::string& path);

// GetParent of the storage objects (BEntry, BPath): sets `parent` to the parent of `path`, the
// normal absolute path of an object whose state is `status`. B_BAD_VALUE without a parent
// object, the object's own error when it has one, B_ENTRY_NOT_FOUND for the root.
template <class Object>
status_t SetToParentOf(const std::string& path, status_t status, Object* parent)
{
    if (parent == nullptr)
        return B_BAD_VALUE;
    if (status != B_OK)
        return status;
    if (path == "/")
        return B_ENTRY_NOT_FOUND;
    return parent->SetTo(ParentOf(path).c_str());
}

// stat (follow_links) or lstat of `path`; 0 or the errno of the failure.
int StatPath(const std::string& path, struct stat* st, bool follow_links);

// open(2) of `path` with `flags` (O_CLOEXEC is added); the descriptor, or -1 with errno set.
int OpenPath(const std::string& path, int flags);

// The target of the symbolic link at `path`, of any length; 0 or an errno.
int ReadLink(const std::string& path, std::string* target);

// `path` resolved through the file system: every link followed, to the end. The last component
// may be missing (it is then kept as it is); every directory above it must exist.
status_t ResolvePath(const std::string& path, std::string* resolved);

}  // namespace kit_internal
