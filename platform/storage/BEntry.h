#pragma once
// A named entry of the file system. With `traverse` a symbolic link stands for what it points to
// (followed to the end); without it the link is an entry of its own.

#include <string>

#include "platform/storage/BStatable.h"
#include "platform/storage/entry_ref.h"

class BPath;

class BEntry : public BStatable {
  public:
    BEntry() = default;  // InitCheck() is B_NO_INIT
    BEntry(const char* path, bool traverse = false);
    BEntry(const entry_ref* ref, bool traverse = false);
    ~BEntry() override = default;

    // B_OK also for an entry that does not exist (Exists() tells), B_BAD_VALUE for an empty path,
    // B_ENTRY_NOT_FOUND when a link to traverse is broken or the parent directory is missing.
    status_t SetTo(const char* path, bool traverse = false);
    status_t SetTo(const entry_ref* ref, bool traverse = false);
    void Unset();
    status_t InitCheck() const { return status_; }
    bool Exists() const;

    status_t GetPath(BPath* path) const;
    status_t GetRef(entry_ref* ref) const;
    status_t GetName(char* buffer) const;  // buffer of at least NAME_MAX + 1 bytes
    std::string Name() const;
    status_t GetParent(BEntry* parent) const;
    status_t GetStat(struct stat* st) const override;  // lstat of the entry itself

  protected:
    mode_t KnownKind() const override { return known_kind_; }

  private:
    friend class BDirectory;
    std::string path_;  // absolute, lexically normal
    status_t status_ = B_NO_INIT;
    // The entry's kind as its directory listing gave it (a walk asks each entry whether it is a
    // folder, and this spares a stat per entry); 0 when not known. Cleared by every SetTo.
    mode_t known_kind_ = 0;
};
