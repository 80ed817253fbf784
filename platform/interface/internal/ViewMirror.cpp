/*
 * Keeps a Qt widget showing what a snapshot of its view says. Build creates the widget and replays
 * the snapshot through the same Apply methods that later updates use, so an override handles first
 * state and changes alike. Those that carry state store it before touching a widget, and do
 * without one if it is absent. Input travels the other way: SendInput posts a copy of the message,
 * with the view's token, to the window's looper.
 */
#include "platform/interface/internal/ViewMirror.h"

#include <QAbstractScrollArea>
#include <QMenu>
#include <QVariant>

#include "platform/interface/internal/MenuBarMirror.h"

#include "platform/appkit/internal/LooperCore.h"
#include "platform/interface/internal/KitUnits.h"
#include "platform/interface/internal/WindowAccess.h"

namespace kit_internal {

// The property that leads from a widget back to its mirror (GUI thread only).
constexpr const char* kMirrorProperty = "kit_mirror";

ViewMirror::ViewMirror() = default;

ViewMirror::~ViewMirror()
{
    delete widget_.data();  // null when Qt deleted it with its parent already
}

// The order matters: parent_ must be set before ApplyFrame, which asks the parent to adjust the
// geometry, and widget_ before the Apply calls, which reach the widget through Widget().
void ViewMirror::Build(ViewMirror* parent)
{
    parent_ = parent;
    QWidget* parent_widget = parent != nullptr ? parent->ChildContainer() : nullptr;
    QWidget* widget = CreateWidget(parent_widget);
    widget_ = widget;
    if (widget == nullptr)
        return;
    widget->setObjectName(QString::fromStdString(snapshot_.name));
    // Stored as a plain integer, so the property neither owns the mirror nor keeps it alive.
    widget->setProperty(kMirrorProperty,
                        QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(this)));
    ApplyViewColor(snapshot_.view_color);
    if (snapshot_.fixed_font)
        ApplyFont(true);
    ApplyAccessibleName(snapshot_.accessible_name);
    ApplyFrame(snapshot_.frame);
    ApplyHidden(snapshot_.hidden);
    if (snapshot_.focused)
        ApplyFocus();
    if (!snapshot_.context_menu.empty())
        ApplyContextMenu(snapshot_.context_menu);
    // Comes last, so the parent sees the child with its frame, font and visibility already
    // applied.
    if (parent != nullptr)
        parent->ChildBuilt(*this);
}

// Takes the items by value because Build passes snapshot_.context_menu itself; the copy keeps the
// move below from moving the vector onto itself.
void ViewMirror::ApplyContextMenu(std::vector<MenuItemState> items)
{
    snapshot_.context_menu = std::move(items);
    QWidget* target = InputWidget();
    if (target == nullptr)
        return;
    if (snapshot_.context_menu.empty()) {
        target->setContextMenuPolicy(Qt::DefaultContextMenu);
        return;
    }
    if (target->contextMenuPolicy() == Qt::CustomContextMenu)
        return;  // connected already
    target->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(target, &QWidget::customContextMenuRequested, target,
                     [this, target](const QPoint& at) {
                         // A scroll area reports the point in its viewport's coordinates.
                         auto* area = qobject_cast<QAbstractScrollArea*>(target);
                         ShowContextMenu(area != nullptr ? area->viewport()->mapToGlobal(at)
                                                         : target->mapToGlobal(at));
                     });
}

void ViewMirror::ShowContextMenu(const QPoint& global_position)
{
    QWidget* target = InputWidget();
    if (target == nullptr || snapshot_.context_menu.empty())
        return;
    auto* menu = new QMenu(target);
    // popup() returns at once, so the menu has to live on the heap and delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuItemState& item : snapshot_.context_menu) {
        QAction* action = menu->addAction(MenuItemText(item));
        action->setEnabled(item.enabled);
        // Captured by value: the snapshot's items may be replaced while the menu is still open.
        const uint64 id = item.id;
        QObject::connect(action, &QAction::triggered, menu, [this, id] {
            BMessage input(kInputContextMenuPicked);
            input.AddInt64("item", static_cast<int64>(id));
            SendInput(input);
        });
    }
    menu->popup(global_position);
}

QWidget* ViewMirror::ChildContainer() const
{
    return Widget();
}

QWidget* ViewMirror::InputWidget() const
{
    return Widget();
}

QRect ViewMirror::PixelGeometry() const
{
    QRect proposed = ToPixelRect(snapshot_.frame);
    return parent_ != nullptr ? parent_->ChildGeometry(*this, proposed) : proposed;
}

void ViewMirror::ApplyFrame(BRect frame)
{
    // Stored first, since PixelGeometry reads the frame from the snapshot.
    snapshot_.frame = frame;
    if (QWidget* widget = Widget())
        widget->setGeometry(PixelGeometry());
}

void ViewMirror::ApplyHidden(bool hidden)
{
    snapshot_.hidden = hidden;
    if (QWidget* widget = Widget())
        widget->setVisible(!hidden);
}

// The base only records the colour; showing it is left to overrides.
void ViewMirror::ApplyViewColor(rgb_color color)
{
    snapshot_.view_color = color;
}

QRect ViewMirror::ChildGeometry(const ViewMirror& /*child*/, const QRect& proposed) const
{
    return proposed;
}

void ViewMirror::ChildBuilt(ViewMirror& /*child*/) {}

void ViewMirror::ApplyFont(bool fixed)
{
    snapshot_.fixed_font = fixed;
    if (QWidget* widget = Widget())
        widget->setFont(fixed ? KitFixedFont() : KitFont());
}

void ViewMirror::ApplyAccessibleName(const std::string& name)
{
    snapshot_.accessible_name = name;
    if (QWidget* target = InputWidget())
        target->setAccessibleName(QString::fromStdString(name));
}

void ViewMirror::ApplyFocus()
{
    if (QWidget* target = InputWidget())
        target->setFocus(Qt::OtherFocusReason);
}

bool ViewMirror::SendInput(const BMessage& input) const
{
    if (!snapshot_.window)
        return false;
    // The closure holds its own copy of the message and the token instead of `this`, because it
    // runs later on another thread, when the caller's message and even this mirror may be gone. It
    // is mutable so that DeliverInput can be given a non-const message.
    return snapshot_.window->PostTask(
        [token = snapshot_.token, message = BMessage(input)](BLooper* looper) mutable {
            WindowAccess::DeliverInput(looper, token, &message);
        });
}

}  // namespace kit_internal
