/*
 * Walks a menu depth first and returns its items in index order as plain values, each submenu's
 * items nested in the entry that opens it.
 */
#include "platform/interface/internal/MenuSnapshot.h"

#include "platform/interface/BMenu.h"
#include "platform/interface/BMenuItem.h"

namespace kit_internal {

std::vector<MenuItemState> MenuSnapshot::Take(const BMenu& menu)
{
    std::vector<MenuItemState> items;
    items.reserve(static_cast<size_t>(menu.CountItems()));
    for (int32 i = 0; i < menu.CountItems(); ++i) {
        const BMenuItem* item = menu.ItemAt(i);
        MenuItemState state;
        state.id = item->Id();
        state.label = item->Label();
        state.enabled = item->IsEnabled();
        // Going through unsigned char prevents sign extension where char is signed: 0xE9 is stored
        // as 233, not as 0xFFFFFFE9.
        state.shortcut = static_cast<unsigned char>(item->Shortcut(&state.modifiers));
        if (const BMenu* submenu = item->Submenu()) {
            state.has_submenu = true;
            state.submenu_enabled = submenu->IsEnabled();
            state.accessible_name = submenu->AccessibleName();
            state.items = Take(*submenu);
        }
        items.push_back(std::move(state));
    }
    return items;
}

}  // namespace kit_internal
