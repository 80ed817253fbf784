/*
 * Keeps a tree of menus and items and mirrors it through the menu at its top. A change climbs the
 * super_ links to that menu, which posts either a fresh snapshot of the tree or one item's new
 * state under its id. A pick comes back as an id and is looked up in the tree as it is by then, so
 * a stale pick finds nothing.
 */
#include "platform/interface/BMenu.h"

#include <algorithm>

#include "platform/interface/BMenuItem.h"
#include "platform/interface/internal/ControlMirror.h"
#include "platform/interface/internal/MenuBarMirror.h"
#include "platform/interface/internal/MenuSnapshot.h"

using kit_internal::MenuBarMirror;
using kit_internal::PostToMirror;

BMenu::BMenu(const char* name, menu_layout layout)
    : BView(BRect(0, 0, 0, 0), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW), layout_(layout)
{
}

BMenu::BMenu(BRect frame, const char* name, uint32 resizing_mode, uint32 flags, menu_layout layout)
    : BView(frame, name, resizing_mode, flags), layout_(layout)
{
}

BMenu::~BMenu()
{
    // The back pointer is cleared before the delete, so the dying item no longer refers to a menu
    // that is itself being destroyed.
    for (BMenuItem* item : items_) {
        item->menu_ = nullptr;
        delete item;
    }
    items_.clear();
}

bool BMenu::AddItem(BMenuItem* item)
{
    return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
    // An index equal to CountItems() appends. An item that already sits in a menu is refused,
    // since two menus would both delete it. On false the caller still owns the item.
    if (item == nullptr || item->menu_ != nullptr || index < 0 || index > CountItems())
        return false;
    items_.insert(items_.begin() + index, item);
    item->menu_ = this;
    // Without this link TopMenu() called inside the submenu would stop there, and its changes
    // would not reach the bar.
    if (item->submenu_ != nullptr)
        item->submenu_->super_ = this;
    TopMenu()->ItemsChanged();
    return true;
}

bool BMenu::AddItem(BMenu* submenu)
{
    if (submenu == nullptr)
        return false;
    auto* item = new BMenuItem(submenu);  // owns the submenu
    if (!AddItem(item)) {
        delete item;
        return false;
    }
    return true;
}

BMenuItem* BMenu::RemoveItem(int32 index)
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    BMenuItem* item = items_[index];
    items_.erase(items_.begin() + index);
    item->menu_ = nullptr;
    // Cuts the removed branch off, so later changes inside it no longer climb into this tree. It
    // has to happen while the item is still at hand and before the snapshot below.
    if (item->submenu_ != nullptr)
        item->submenu_->super_ = nullptr;
    TopMenu()->ItemsChanged();
    return item;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    return items_[index];
}

int32 BMenu::CountItems() const
{
    return static_cast<int32>(items_.size());
}

int32 BMenu::IndexOf(const BMenuItem* item) const
{
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int32>(it - items_.begin());
}

void BMenu::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    // Only a menu without a super menu posts its own state to a menu bar mirror.
    if (super_ == nullptr) {
        PostToMirror<MenuBarMirror>(*this,
                                    [enabled](MenuBarMirror& m) { m.ApplyEnabled(enabled); });
        return;
    }
    // A submenu shows its state on the item that opens it.
    for (BMenuItem* item : super_->items_) {
        if (item->submenu_ == this)
            super_->ItemChanged(item);
    }
}

std::unique_ptr<kit_internal::ViewMirror> BMenu::MakeMirror() const
{
    return std::make_unique<MenuBarMirror>(kit_internal::MenuSnapshot::Take(*this), enabled_);
}

void BMenu::ItemChanged(const BMenuItem* item)
{
    // Copies are taken here, on the calling thread. The posted lambda knows the item by id alone,
    // so it does not depend on the item still existing when it runs.
    const uint64 id = item->Id();
    const std::string label = item->Label();
    const bool enabled = item->IsEnabled();
    const bool submenu_enabled = item->Submenu() == nullptr || item->Submenu()->IsEnabled();
    PostToMirror<MenuBarMirror>(*TopMenu(),
                                [id, label, enabled, submenu_enabled](MenuBarMirror& m) {
                                    m.ApplyItem(id, label, enabled, submenu_enabled);
                                });
}

void BMenu::ItemsChanged()
{
    // The snapshot is taken before posting, so the mirror does not read items_ itself; mutable
    // lets the lambda move the snapshot on instead of copying it.
    PostToMirror<MenuBarMirror>(
        *this, [items = kit_internal::MenuSnapshot::Take(*this)](MenuBarMirror& m) mutable {
            m.ApplyItems(std::move(items));
        });
}

BMenu* BMenu::TopMenu()
{
    BMenu* menu = this;
    while (menu->super_ != nullptr)
        menu = menu->super_;
    return menu;
}

const BMenu* BMenu::TopMenu() const
{
    return const_cast<BMenu*>(this)->TopMenu();
}

void BMenu::HandleMirrorInput(BMessage* input)
{
    int64 id = 0;
    if (input->what != kit_internal::kInputMenuPicked || input->FindInt64("item", &id) != B_OK)
        return;
    // Find the item now in the tree, through enabled menus only.
    struct Search {
        static BMenuItem* In(BMenu* menu, uint64 wanted)
        {
            if (!menu->IsEnabled())
                return nullptr;
            for (int32 i = 0; i < menu->CountItems(); ++i) {
                BMenuItem* item = menu->ItemAt(i);
                if (item->Id() == wanted)
                    return item;
                // A disabled item closes off its whole submenu, though the item itself can still
                // be found by its id above.
                if (item->Submenu() != nullptr && item->IsEnabled()) {
                    if (BMenuItem* found = In(item->Submenu(), wanted))
                        return found;
                }
            }
            return nullptr;
        }
    };
    BMenuItem* item = Search::In(this, static_cast<uint64>(id));
    // The search may return a disabled item or one that opens a submenu; neither invokes anything.
    if (item != nullptr && item->IsEnabled() && item->Submenu() == nullptr)
        item->Invoke();
}
