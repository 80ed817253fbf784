#pragma once
// What can be asked of an entry's node: its kind.

#include <sys/stat.h>

#include "platform/support/SupportDefs.h"

class BStatable {
  public:
    virtual ~BStatable() = default;
    virtual status_t GetStat(struct stat* st) const = 0;

    // False when the stat fails.
    bool IsFile() const;       // a regular file
    bool IsDirectory() const;  // a directory
    bool IsSymLink() const;    // a symbolic link (only seen when links are not traversed)

  protected:
    // The kind of node (the S_IFMT bits) when it is already known without a stat, as a directory
    // listing tells it; 0 when it must be asked.
    virtual mode_t KnownKind() const { return 0; }

  private:
    mode_t Kind() const;  // the S_IFMT bits, or 0 when the stat fails
};
