#pragma once
// What can be asked of an entry's node: its kind.

#include <sys/stat.h>

#include "platform/SupportDefs.h"

class BStatable {
  public:
    virtual ~BStatable() = default;
    virtual status_t GetStat(struct stat* st) const = 0;

    // False when the stat fails.
    bool IsFile() const;       // a regular file
    bool IsDirectory() const;  // a directory
    bool IsSymLink() const;    // a symbolic link (only seen when links are not traversed)
};
