#pragma once
// A row of a list. The list never owns its items: whoever made an item deletes it, once it is out
// of every list. An item belongs to at most one list at a time.
//
// A million rows may be listed, so an item is kept small: it has no virtual functions, and what
// the list shows of it (its stored text) sits here, where the list reads it. Items are made and
// deleted as what they are (a BStringItem), never through a pointer to this base.

#include "platform/support/SupportDefs.h"

class BOutlineListView;
struct RowText;

class BListItem {
  public:
    explicit BListItem(uint32 outline_level = 0, bool expanded = true);
    BListItem(const BListItem&) = delete;
    BListItem& operator=(const BListItem&) = delete;

    uint32 OutlineLevel() const { return level_; }
    bool IsExpanded() const { return expanded_; }
    void SetExpanded(bool expanded) { expanded_ = expanded; }
    bool IsSelected() const { return selected_; }

  protected:
    ~BListItem() = default;

    // The text the row shows, stored once and shared with the widget that paints it; null for
    // none. Set by the subclass, only while the item is in no list.
    const RowText* row_text_ = nullptr;

  private:
    friend class BOutlineListView;
    // The rest is set by the list that holds the item and guarded by its window's lock.
    // The list's current epoch while the item is in it; anything else means "in no list". A list
    // takes a new epoch when it is emptied, so emptying it touches none of its items.
    uint32 list_epoch_ = 0;
    int32 index_hint_ = -1;  // last known row position in its list, checked before it is trusted
    // Names the row in the list's GUI copy: numbered by the list, per epoch, as rows join it.
    uint32 serial_ = 0;
    uint16 level_;
    bool expanded_;
    bool selected_ = false;
};
