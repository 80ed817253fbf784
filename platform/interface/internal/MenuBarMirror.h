#pragma once
// A BMenuBar's widget: a QMenuBar with one QMenu per submenu title (and plain actions for items
// without a submenu). Picking an item sends its id to the kit. A disabled bar does not open. An
// item whose label is empty is left off the menu until it gets one.

#include <QMenuBar>
#include <vector>

#include "platform/interface/internal/MenuSnapshot.h"
#include "platform/interface/internal/ViewMirror.h"

class QAction;
class QMenu;

namespace kit_internal {

// An item's label as Qt shows it (a '&' meant literally), with its shortcut after a tab.
QString MenuItemText(const MenuItemState& item);

class MenuBarMirror : public ViewMirror {
  public:
    MenuBarMirror(std::vector<MenuItemState> items, bool enabled);

    QWidget* CreateWidget(QWidget* parent) override;

    // GUI thread.
    void ApplyItems(std::vector<MenuItemState> items);  // items added or removed: rebuild
    void ApplyItem(uint64 id, const std::string& label, bool enabled, bool submenu_enabled);
    void ApplyEnabled(bool enabled);

    QMenuBar* Bar() const { return static_cast<QMenuBar*>(Widget()); }
    // The QMenu behind title `index` of the bar, or null.
    QMenu* MenuAt(int index) const;

  private:
    void Rebuild();
    void AddItems(QWidget* menu_or_bar, const std::vector<MenuItemState>& items);
    QAction* FindAction(uint64 id) const;

    std::vector<MenuItemState> items_;
    bool enabled_;
};

}  // namespace kit_internal
