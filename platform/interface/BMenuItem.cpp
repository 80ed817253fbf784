/*
 * Holds an item's label, state and id, and tells its menu when the label or state changes; an item
 * in no menu just stores them. Ids come from an atomic counter, so items made on different threads
 * get different ones.
 */
#include "platform/interface/BMenuItem.h"

#include <atomic>

#include "platform/interface/BMenu.h"
#include "platform/interface/BWindow.h"

namespace {
std::atomic<uint64> next_item_id{1};
}

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
    : BInvoker(message), id_(next_item_id.fetch_add(1)), label_(label ? label : ""),
      shortcut_(shortcut), modifiers_(shortcut != 0 ? modifiers : 0)
{
}

BMenuItem::BMenuItem(BMenu* submenu)
    : id_(next_item_id.fetch_add(1)), label_(submenu ? submenu->Name() : ""), submenu_(submenu)
{
}

BMenuItem::~BMenuItem()
{
    delete submenu_;
}

void BMenuItem::SetLabel(const char* label)
{
    label_ = label ? label : "";
    if (menu_ != nullptr)
        menu_->ItemChanged(this);
}

void BMenuItem::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    if (menu_ != nullptr)
        menu_->ItemChanged(this);
}

BHandler* BMenuItem::DefaultTarget() const
{
    // Asks the top menu, so an item deep in a submenu targets the bar's window.
    return menu_ != nullptr ? menu_->TopMenu()->Window() : nullptr;
}
