#pragma once
// A row of a list. The list never owns its items: whoever made an item deletes it, once it is out
// of every list. An item belongs to at most one list at a time.

#include "platform/SupportDefs.h"

class BOutlineListView;
namespace kit_internal {
struct ListNode;
}

class BListItem {
  public:
    explicit BListItem(uint32 outline_level = 0, bool expanded = true);
    virtual ~BListItem();
    BListItem(const BListItem&) = delete;
    BListItem& operator=(const BListItem&) = delete;

    uint32 OutlineLevel() const { return level_; }
    bool IsExpanded() const { return expanded_; }
    void SetExpanded(bool expanded) { expanded_ = expanded; }
    bool IsSelected() const { return selected_; }

    // A number no other item of the process ever had; the kit names rows by it across threads.
    uint64 Id() const { return id_; }

  private:
    friend class BOutlineListView;
    const uint64 id_;
    uint32 level_;         // set by the list on AddUnder; guarded by the list's window lock
    bool expanded_;        // likewise
    bool selected_ = false;
    int32 index_hint_ = -1;  // last known row position in its list, checked before it is trusted
    BOutlineListView* list_ = nullptr;  // the list holding the item, or null; not owned
    // The row's GUI-side copy in the list's mirror, used only to name the row in queued changes
    // (never read on the kit side); null while the list has no mirror. Not owned.
    kit_internal::ListNode* node_ = nullptr;
};
