#pragma once
// The node an entry leads to (links are followed).

#include <string>

#include "platform/storage/BStatable.h"

struct entry_ref;

class BNode : public BStatable {
  public:
    BNode() = default;
    BNode(const char* path);
    BNode(const entry_ref* ref);
    ~BNode() override = default;

    status_t SetTo(const char* path);
    status_t SetTo(const entry_ref* ref);
    // B_OK when the node exists; B_ENTRY_NOT_FOUND, B_PERMISSION_DENIED... otherwise.
    status_t InitCheck() const { return status_; }
    status_t GetStat(struct stat* st) const override;  // stat, links followed

  private:
    std::string path_;
    status_t status_ = B_NO_INIT;
};
