/*
 * Checks that a path leads to something that exists, following links, and keeps the absolute path.
 * No descriptor is held here, so GetStat looks the path up again and may fail, or find a different
 * node, after a successful SetTo.
 */
#include "platform/storage/BNode.h"

#include <cerrno>

#include "platform/storage/entry_ref.h"
#include "platform/storage/internal/PosixFiles.h"

BNode::BNode(const char* path)
{
    SetTo(path);
}

BNode::BNode(const entry_ref* ref)
{
    SetTo(ref);
}

status_t BNode::SetTo(const char* path)
{
    // Cleared first, so that a failed SetTo keeps nothing of the former node.
    path_.clear();
    if (path == nullptr || path[0] == '\0')
        return status_ = B_BAD_VALUE;
    std::string absolute;
    if (!kit_internal::MakeAbsolute(path, &absolute))
        return status_ = kit_internal::StatusFromErrno(errno);
    struct stat st;
    const int error = kit_internal::StatPath(absolute, &st, true);
    if (error != 0)
        return status_ = kit_internal::StatusFromErrno(error);
    path_ = std::move(absolute);
    return status_ = B_OK;
}

status_t BNode::SetTo(const entry_ref* ref)
{
    if (ref == nullptr) {
        path_.clear();
        return status_ = B_BAD_VALUE;
    }
    return SetTo(ref->FullPath().c_str());
}

status_t BNode::GetStat(struct stat* st) const
{
    if (st == nullptr)
        return B_BAD_VALUE;
    if (status_ != B_OK)
        return status_;
    return kit_internal::StatusFromErrno(kit_internal::StatPath(path_, st, true));
}
