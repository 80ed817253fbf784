#pragma once
// A copy of a menu tree's labels and states, taken on the kit thread, built into Qt menus on the
// GUI thread. Items are named by their ids.

#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

class BMenu;

namespace kit_internal {

struct MenuItemState {
    uint64 id = 0;
    std::string label;
    bool enabled = true;
    bool has_submenu = false;
    bool submenu_enabled = true;
    uint32 shortcut = 0;  // shown beside the label; 0: none
    uint32 modifiers = 0;
    std::vector<MenuItemState> items;  // the submenu's items
    std::string accessible_name;       // the submenu's (BView::SetAccessibleName); "" for none
};

class MenuSnapshot {
  public:
    // Kit thread, window locked.
    static std::vector<MenuItemState> Take(const BMenu& menu);
};

}  // namespace kit_internal
