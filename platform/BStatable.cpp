/*
 * Each test calls the subclass's GetStat and reads st_mode only on B_OK, since st starts out
 * uninitialised.
 */
#include "platform/BStatable.h"

bool BStatable::IsFile() const
{
    struct stat st;
    return GetStat(&st) == B_OK && S_ISREG(st.st_mode);
}

bool BStatable::IsDirectory() const
{
    struct stat st;
    return GetStat(&st) == B_OK && S_ISDIR(st.st_mode);
}

bool BStatable::IsSymLink() const
{
    struct stat st;
    return GetStat(&st) == B_OK && S_ISLNK(st.st_mode);
}
