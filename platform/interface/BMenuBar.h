#pragma once
// A menu bar: a row of menu titles, each opening its menu. A menu bar always lies above the
// other views of its parent, so it stays visible and clickable when a later sibling covers it.

#include "platform/interface/BMenu.h"

class BMenuBar : public BMenu {
  public:
    // With `resize_to_fit` the bar takes the size its titles need, keeping its left-top corner.
    BMenuBar(BRect frame, const char* name,
             uint32 resizing_mode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
             menu_layout layout = B_ITEMS_IN_ROW, bool resize_to_fit = true);
    ~BMenuBar() override;

    std::unique_ptr<kit_internal::ViewMirror> MakeMirror() const override;

  protected:
    void ItemsChanged() override;

  private:
    bool resize_to_fit_;
};
