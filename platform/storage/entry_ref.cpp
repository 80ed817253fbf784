/*
 * Builds and joins entry references: null arguments become empty strings, and FullPath() adds a
 * slash only where the directory lacks one, so "/" and "etc" give "/etc".
 */
#include "platform/storage/entry_ref.h"

#include <cstring>

entry_ref::entry_ref(const char* dir, const char* leaf)
    : directory(dir != nullptr ? dir : ""), name(leaf != nullptr ? leaf : "")
{
}

status_t entry_ref::set_name(const char* leaf)
{
    if (leaf == nullptr || std::strchr(leaf, '/') != nullptr)
        return B_BAD_VALUE;
    name = leaf;
    return B_OK;
}

std::string entry_ref::FullPath() const
{
    if (IsEmpty())
        return "";
    if (!directory.empty() && directory.back() == '/')
        return directory + name;
    return directory + '/' + name;
}
