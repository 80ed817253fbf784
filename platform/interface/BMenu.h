#pragma once
// A menu: a column (or row) of items. A menu is a view; its items belong to it. An item with an
// empty label is not shown (nor read out, nor picked) until it gets one; it stays an item of the
// menu all the same. A menu's accessible name (BView::SetAccessibleName, set before the menu is
// added to its bar) names its title and the menu for assistive technology, where the title is a
// sign rather than a word.

#include <vector>

#include "platform/interface/BView.h"

class BMenuItem;

class BMenu : public BView {
  public:
    BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
    ~BMenu() override;  // deletes its items

    // The menu owns the item from then on. Adding a BMenu wraps it in a submenu item.
    bool AddItem(BMenuItem* item);
    bool AddItem(BMenuItem* item, int32 index);
    bool AddItem(BMenu* submenu);
    BMenuItem* RemoveItem(int32 index);    // the caller owns it again
    BMenuItem* ItemAt(int32 index) const;  // null past the last item
    int32 CountItems() const;
    int32 IndexOf(const BMenuItem* item) const;

    // A disabled menu (or menu bar) does not open; its items post nothing.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }
    menu_layout Layout() const { return layout_; }

    std::unique_ptr<kit_internal::ViewMirror> MakeMirror() const override;

  protected:
    friend class BMenuItem;
    // For menus that are laid out as views of their own (a menu bar).
    BMenu(BRect frame, const char* name, uint32 resizing_mode, uint32 flags, menu_layout layout);
    // Told by an item whose label or state changed, so the widget follows.
    void ItemChanged(const BMenuItem* item);
    // A pick from the widget, naming the item by its id; ignored for an item that has gone or
    // is disabled, or in a disabled menu.
    void HandleMirrorInput(BMessage* input) override;
    // Called after items were added or removed anywhere in this menu's tree (a menu bar that
    // fits itself to its titles resizes here).
    virtual void ItemsChanged();
    // The menu at the top of this one's tree (the bar), this menu itself at the top.
    BMenu* TopMenu();
    const BMenu* TopMenu() const;

  private:
    std::vector<BMenuItem*> items_;  // owned
    menu_layout layout_;
    bool enabled_ = true;
    BMenu* super_ = nullptr;  // the menu whose item opens this one; not owned
};
