/*
 * Builds a menu bar from a tree of item states and keeps it in step with later changes. The tree
 * and the enabled flag are stored here and updated before Qt is touched, so a change that comes
 * while there is no widget is still shown once CreateWidget runs. First build and rebuild share
 * AddItems, which tags the actions with their item ids; a change to a single item finds its action
 * by that id. A pick travels the other way, as a message that carries the id.
 */
#include "platform/interface/internal/MenuBarMirror.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionMenuItem>
#include <functional>

#include "platform/interface/internal/ButtonMirror.h"
#include "platform/interface/internal/ControlMirror.h"
#include "platform/interface/internal/KitKeys.h"
#include "platform/interface/internal/MenuTitleAccessible.h"
#include "platform/interface/internal/ReadableText.h"

namespace kit_internal {
namespace {
// Ties a Qt action to its item: AddItems writes the id under this name and FindAction reads it
// back.
constexpr const char* kItemIdProperty = "kit_item_id";

// A menu bar that Tab reaches like any control: it shows the focus, and Enter, Space or Down
// opens its first menu (the arrows then move through the menus as usual).
class KitMenuBar : public QMenuBar {
  public:
    explicit KitMenuBar(QWidget* parent) : QMenuBar(parent)
    {
        setFocusPolicy(Qt::TabFocus);
        // No palette change has arrived yet, so the first adjustment is made here.
        FollowWindowColour();
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The keys open a menu only while no title is active. Once one is, or when the first title
        // is disabled, they go to QMenuBar, which does its own navigation.
        const int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
             key == Qt::Key_Down) &&
            activeAction() == nullptr && !actions().isEmpty() && actions().first()->isEnabled()) {
            setActiveAction(actions().first());
            event->accept();
            return;
        }
        QMenuBar::keyPressEvent(event);
    }
    // The titles are drawn in the button text colour on the bar's window colour, which the kit
    // may have fixed: the text follows whatever the window colour is.
    void changeEvent(QEvent* event) override
    {
        QMenuBar::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            FollowWindowColour();
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QMenuBar::focusInEvent(event);
        // The focus frame is drawn by paintEvent, so gaining or losing the focus needs a repaint.
        update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QMenuBar::focusOutEvent(event);
        update();
    }
    void paintEvent(QPaintEvent* event) override
    {
        // The bar paints first, so that the focus frame lies on top of the title.
        QMenuBar::paintEvent(event);
        if (!hasFocus() || actions().isEmpty())
            return;
        QPainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Shown however the focus came here: after its menu closed under a click as well.
        option.state |= QStyle::State_KeyboardFocusChange;
        // One pixel in on each side, which keeps the frame inside the first title, the one the
        // keys would open.
        option.rect = actionGeometry(actions().first()).adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }

  private:
    void FollowWindowColour()
    {
        // setPalette sends a PaletteChange before it returns, which leads back here through
        // changeEvent; without the flag the two would call each other again and again.
        if (adjusting_palette_)
            return;  // the change this makes comes back as a palette change
        adjusting_palette_ = true;
        QPalette readable = palette();
        SetReadableText(&readable, QPalette::ButtonText, readable.color(QPalette::Window));
        setPalette(readable);
        adjusting_palette_ = false;
    }

    bool adjusting_palette_ = false;
};

}  // namespace

QString MenuItemText(const MenuItemState& item)
{
    QString text = LiteralLabel(item.label);
    const QKeySequence keys = KitKeySequence(item.shortcut, item.modifiers);
    if (!keys.isEmpty())
        text += QLatin1Char('\t') + keys.toString(QKeySequence::NativeText);
    return text;
}

MenuBarMirror::MenuBarMirror(std::vector<MenuItemState> items, bool enabled)
    : items_(std::move(items)), enabled_(enabled)
{
}

QWidget* MenuBarMirror::CreateWidget(QWidget* parent)
{
    auto* bar = new KitMenuBar(parent);
    // Keeps the bar inside the window on platforms that would move it to a system-wide menu bar,
    // where this widget's focus and painting would not apply.
    bar->setNativeMenuBar(false);
    bar->setEnabled(enabled_);
    AddItems(bar, items_);
    return bar;
}

void MenuBarMirror::Rebuild()
{
    QMenuBar* bar = Bar();
    if (bar == nullptr)
        return;
    bar->clear();
    AddItems(bar, items_);
}

void MenuBarMirror::AddItems(QWidget* menu_or_bar, const std::vector<MenuItemState>& items)
{
    // One of the two casts is null: the bar on the first call, a QMenu on the recursive ones. The
    // additions below choose by that.
    auto* bar = qobject_cast<QMenuBar*>(menu_or_bar);
    auto* menu = qobject_cast<QMenu*>(menu_or_bar);
    for (const MenuItemState& item : items) {
        if (!item.has_submenu && item.label.empty())
            continue;  // a blank row would be read out as nothing, and picked for nothing
        QAction* action = nullptr;
        if (item.has_submenu) {
            QMenu* submenu = bar != nullptr ? bar->addMenu(LiteralLabel(item.label))
                                            : menu->addMenu(LiteralLabel(item.label));
            action = submenu->menuAction();
            // A title opens only if both the item and its submenu are enabled.
            action->setEnabled(item.enabled && item.submenu_enabled);
            if (!item.accessible_name.empty())
                SetMenuTitleAccessibleName(action, QString::fromStdString(item.accessible_name));
            AddItems(submenu, item.items);
        } else {
            action = bar != nullptr ? bar->addAction(MenuItemText(item))
                                    : menu->addAction(MenuItemText(item));
            action->setEnabled(item.enabled);
            // The handler gets a copy of the id, because `item` refers into a list that ApplyItems
            // may replace while the action lives.
            const uint64 id = item.id;
            QObject::connect(action, &QAction::triggered, action, [this, id] {
                BMessage input(kInputMenuPicked);
                input.AddInt64("item", static_cast<int64>(id));
                SendInput(input);
            });
        }
        // Titles are tagged as well as plain items, so FindAction can reach either.
        action->setProperty(kItemIdProperty, QVariant::fromValue<quint64>(item.id));
    }
}

QAction* MenuBarMirror::FindAction(uint64 id) const
{
    QMenuBar* bar = Bar();
    if (bar == nullptr)
        return nullptr;
    // Depth first, an action before its submenu's. A std::function, because the lambda has to call
    // itself by name.
    std::function<QAction*(const QList<QAction*>&)> search =
        [&](const QList<QAction*>& actions) -> QAction* {
        for (QAction* action : actions) {
            if (action->property(kItemIdProperty).value<quint64>() == id)
                return action;
            if (QMenu* submenu = action->menu()) {
                if (QAction* found = search(submenu->actions()))
                    return found;
            }
        }
        return nullptr;
    };
    return search(bar->actions());
}

QMenu* MenuBarMirror::MenuAt(int index) const
{
    QMenuBar* bar = Bar();
    if (bar == nullptr || index < 0 || index >= bar->actions().size())
        return nullptr;
    // The index counts the actions on the bar, not the entries of items_: with File, a blank plain
    // item and Edit, index 1 is Edit. A plain action has no menu and gives null.
    return bar->actions().at(index)->menu();
}

void MenuBarMirror::ApplyItems(std::vector<MenuItemState> items)
{
    items_ = std::move(items);
    Rebuild();
}

void MenuBarMirror::ApplyItem(uint64 id, const std::string& label, bool enabled,
                              bool submenu_enabled)
{
    // Keep the copy current so a later rebuild shows the same.
    MenuItemState* updated = nullptr;
    bool was_blank = false;
    std::function<bool(std::vector<MenuItemState>&)> update =
        [&](std::vector<MenuItemState>& items) {
            for (MenuItemState& item : items) {
                if (item.id == id) {
                    was_blank = item.label.empty();
                    item.label = label;
                    item.enabled = enabled;
                    item.submenu_enabled = submenu_enabled;
                    // Points into items_, and stays valid because no list is resized before its
                    // last use below.
                    updated = &item;
                    return true;
                }
                if (update(item.items))
                    return true;
            }
            return false;
        };
    update(items_);
    // Only a plain item whose label turns from blank to filled, or back, needs the rebuild. From
    // "" to "Open" compares true with false and rebuilds; "Open" to "Save" compares false with
    // false and is changed in place, as is a submenu title whatever its label.
    if (updated != nullptr && !updated->has_submenu && was_blank != label.empty()) {
        Rebuild();  // the item comes onto the menu or leaves it
        return;
    }
    // An item that stays blank has no action, so nothing is found and only the stored copy
    // changes.
    if (QAction* action = FindAction(id)) {
        action->setText(updated != nullptr && !updated->has_submenu ? MenuItemText(*updated)
                                                                    : LiteralLabel(label));
        action->setEnabled(enabled && submenu_enabled);
    }
}

void MenuBarMirror::ApplyEnabled(bool enabled)
{
    enabled_ = enabled;
    if (QMenuBar* bar = Bar())
        bar->setEnabled(enabled);
}

}  // namespace kit_internal
