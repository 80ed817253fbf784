/*
 * Answers the kind questions by comparing S_IFMT bits, taken from KnownKind() when that is nonzero
 * and otherwise from GetStat().
 */
#include "platform/storage/BStatable.h"

mode_t BStatable::Kind() const
{
    if (mode_t known = KnownKind())
        return known;
    struct stat st;
    return GetStat(&st) == B_OK ? (st.st_mode & S_IFMT) : 0;
}

bool BStatable::IsFile() const
{
    return Kind() == S_IFREG;
}

bool BStatable::IsDirectory() const
{
    return Kind() == S_IFDIR;
}

bool BStatable::IsSymLink() const
{
    return Kind() == S_IFLNK;
}
