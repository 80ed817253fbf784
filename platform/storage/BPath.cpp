/*
 * Builds and holds an absolute path as text. Setting goes through the SetTo that takes a directory
 * and a leaf: it joins the two, makes the result absolute and, if asked, resolves it in the file
 * system. The path is stored only when all of that worked; otherwise it stays empty and status_
 * holds the error.
 */
#include "platform/storage/BPath.h"

#include <cerrno>
#include <cstring>

#include "platform/storage/entry_ref.h"
#include "platform/storage/internal/PosixFiles.h"

BPath::BPath(const char* dir, const char* leaf, bool normalize)
{
    SetTo(dir, leaf, normalize);
}

BPath::BPath(const entry_ref* ref)
{
    SetTo(ref);
}

status_t BPath::SetTo(const char* dir, const char* leaf, bool normalize)
{
    Unset();
    // The leaf must be a single name, so "a/b" is refused; a null or empty leaf leaves `dir` alone
    // as the path.
    if (dir == nullptr || dir[0] == '\0' || (leaf != nullptr && std::strchr(leaf, '/') != nullptr))
        return status_ = B_BAD_VALUE;
    std::string joined = dir;
    if (leaf != nullptr && leaf[0] != '\0') {
        joined += '/';
        joined += leaf;
    }
    std::string absolute;
    if (!kit_internal::MakeAbsolute(joined.c_str(), &absolute))
        return status_ = kit_internal::StatusFromErrno(errno);
    if (normalize) {
        std::string resolved;
        const status_t error = kit_internal::ResolvePath(absolute, &resolved);
        if (error != B_OK)
            return status_ = error;
        absolute = std::move(resolved);
    }
    path_ = std::move(absolute);
    return status_ = B_OK;
}

status_t BPath::SetTo(const entry_ref* ref)
{
    if (ref == nullptr || ref->IsEmpty()) {
        Unset();
        return status_ = B_BAD_VALUE;
    }
    return SetTo(ref->FullPath().c_str());
}

void BPath::Unset()
{
    path_.clear();
    status_ = B_NO_INIT;
}

BPath& BPath::operator=(const char* path)
{
    SetTo(path);
    return *this;
}

const char* BPath::Leaf() const
{
    if (status_ != B_OK)
        return nullptr;
    // In "/boot/home" the last slash is at 5, so the leaf starts at 6; for "/" it is the empty
    // string. The pointer is into path_ and lasts only until the path changes.
    return path_.c_str() + path_.rfind('/') + 1;
}

status_t BPath::GetParent(BPath* parent) const
{
    return kit_internal::SetToParentOf(path_, status_, parent);
}

status_t BPath::Append(const char* leaf, bool normalize)
{
    if (status_ != B_OK)
        return status_;
    const std::string base = path_;  // SetTo starts by clearing path_
    // If this fails, the old path is gone too.
    return SetTo(base.c_str(), leaf, normalize);
}

bool BPath::operator==(const BPath& other) const
{
    return status_ == other.status_ && path_ == other.path_;
}

bool BPath::operator==(const char* path) const
{
    if (path == nullptr)
        return status_ != B_OK;
    return status_ == B_OK && path_ == path;
}
