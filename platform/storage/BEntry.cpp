/*
 * Names a place in the file system by its absolute path, whether or not anything is there. SetTo
 * checks what surrounds the entry: the parent must be a directory, and a link to traverse must
 * lead somewhere. The getters work from the stored path and refuse when status_ is not B_OK, while
 * Exists and GetStat ask the file system anew on each call.
 */
#include "platform/storage/BEntry.h"

#include <limits.h>

#include <cerrno>
#include <cstring>

#include "platform/storage/BPath.h"
#include "platform/storage/internal/PosixFiles.h"

BEntry::BEntry(const char* path, bool traverse)
{
    SetTo(path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse)
{
    SetTo(ref, traverse);
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
    Unset();
    if (path == nullptr || path[0] == '\0')
        return status_ = B_BAD_VALUE;
    std::string absolute;
    if (!kit_internal::MakeAbsolute(path, &absolute))
        return status_ = kit_internal::StatusFromErrno(errno);

    struct stat st;
    // The root has no parent to check. For "/a/b", "/a" must be a directory, or a link to one, but
    // "b" itself may be missing.
    if (absolute != "/") {
        const int error = kit_internal::StatPath(kit_internal::ParentOf(absolute), &st, true);
        if (error == ENOENT || error == ENOTDIR || (error == 0 && !S_ISDIR(st.st_mode)))
            return status_ = B_ENTRY_NOT_FOUND;
        if (error != 0)
            return status_ = kit_internal::StatusFromErrno(error);
    }
    // Only an entry that is itself a link is resolved. Anything else, a missing entry included,
    // keeps the path it was given.
    if (traverse && kit_internal::StatPath(absolute, &st, false) == 0 && S_ISLNK(st.st_mode)) {
        std::string target;
        const status_t error = kit_internal::ResolvePath(absolute, &target);
        if (error != B_OK || kit_internal::StatPath(target, &st, false) != 0)
            return status_ = B_ENTRY_NOT_FOUND;  // a broken link, or a loop
        absolute = std::move(target);
    }
    // Set only once every check has passed, so path_ stays empty after a failure.
    path_ = std::move(absolute);
    return status_ = B_OK;
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
    if (ref == nullptr) {
        Unset();
        return status_ = B_BAD_VALUE;
    }
    return SetTo(ref->FullPath().c_str(), traverse);
}

void BEntry::Unset()
{
    path_.clear();
    status_ = B_NO_INIT;
    known_kind_ = 0;
}

// Links are not followed, so a broken link still exists as an entry.
bool BEntry::Exists() const
{
    struct stat st;
    return status_ == B_OK && kit_internal::StatPath(path_, &st, false) == 0;
}

status_t BEntry::GetPath(BPath* path) const
{
    if (path == nullptr)
        return B_BAD_VALUE;
    if (status_ != B_OK)
        return status_;
    return path->SetTo(path_.c_str());
}

status_t BEntry::GetRef(entry_ref* ref) const
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    if (status_ != B_OK)
        return status_;
    if (path_ == "/") {
        // The root has no parent to name it from; "/" + "." leads back to it.
        *ref = entry_ref("/", ".");
        return B_OK;
    }
    *ref = entry_ref(kit_internal::ParentOf(path_).c_str(),
                     std::string(kit_internal::LeafOf(path_)).c_str());
    return B_OK;
}

status_t BEntry::GetName(char* buffer) const
{
    if (buffer == nullptr)
        return B_BAD_VALUE;
    if (status_ != B_OK)
        return status_;
    const std::string name = Name();
    // A name of exactly NAME_MAX bytes is still accepted: with its terminator it fills the
    // NAME_MAX + 1 bytes the caller must provide.
    if (name.size() > NAME_MAX)
        return B_NAME_TOO_LONG;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return B_OK;
}

std::string BEntry::Name() const
{
    if (status_ != B_OK)
        return "";
    if (path_ == "/")
        return "/";
    return std::string(kit_internal::LeafOf(path_));
}

status_t BEntry::GetParent(BEntry* parent) const
{
    return kit_internal::SetToParentOf(path_, status_, parent);
}

status_t BEntry::GetStat(struct stat* st) const
{
    if (st == nullptr)
        return B_BAD_VALUE;
    if (status_ != B_OK)
        return status_;
    return kit_internal::StatusFromErrno(kit_internal::StatPath(path_, st, false));
}
