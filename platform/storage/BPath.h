#pragma once
// An absolute path string. Built from a relative path it is made absolute against the current
// directory. "." and ".." components, repeated slashes and a trailing slash are resolved
// lexically; with `normalize` the path is also resolved through the file system (links
// followed; the parent must exist).

#include <string>

#include "platform/support/SupportDefs.h"

struct entry_ref;

class BPath {
  public:
    BPath() = default;  // empty: InitCheck() is B_NO_INIT and Path() null
    BPath(const char* dir, const char* leaf = nullptr, bool normalize = false);
    BPath(const entry_ref* ref);
    BPath(const BPath&) = default;
    BPath& operator=(const BPath&) = default;
    ~BPath() = default;

    // B_BAD_VALUE for a null or empty path, or a leaf holding '/'; the object is then empty.
    status_t SetTo(const char* dir, const char* leaf = nullptr, bool normalize = false);
    status_t SetTo(const entry_ref* ref);
    void Unset();
    BPath& operator=(const char* path);  // SetTo(path)

    status_t InitCheck() const { return status_; }
    const char* Path() const { return status_ == B_OK ? path_.c_str() : nullptr; }
    const char* Leaf() const;  // the last component; null when empty
    status_t GetParent(BPath* parent) const;
    status_t Append(const char* leaf, bool normalize = false);
    bool operator==(const BPath& other) const;
    bool operator==(const char* path) const;

  private:
    std::string path_;
    status_t status_ = B_NO_INIT;
};
