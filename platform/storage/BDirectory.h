#pragma once
// An open directory, read entry by entry.

#include <dirent.h>

#include <string>

#include "platform/storage/BNode.h"

class BEntry;

class BDirectory : public BNode {
  public:
    BDirectory() = default;
    // InitCheck() is B_OK only when `path` names a directory that could be opened (links to a
    // directory are followed); a null or empty path, a missing path or a file give an error.
    BDirectory(const char* path);
    BDirectory(const entry_ref* ref);
    ~BDirectory() override;
    BDirectory(const BDirectory&) = delete;
    BDirectory& operator=(const BDirectory&) = delete;

    status_t SetTo(const char* path);
    status_t InitCheck() const { return status_; }

    // Fills `entry` with the next entry, in the file system's order: each entry once, never "."
    // or "..". Without `traverse` a link is given as the link. B_ENTRY_NOT_FOUND at the end.
    status_t GetNextEntry(BEntry* entry, bool traverse = false);
    status_t Rewind();
    int32 CountEntries();
    const char* DirectoryPath() const { return dir_path_.c_str(); }

  private:
    DIR* dir_ = nullptr;  // owned; closed by the destructor
    std::string dir_path_;
    status_t status_ = B_NO_INIT;
};
