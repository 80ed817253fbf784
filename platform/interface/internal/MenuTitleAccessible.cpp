/*
 * Makes a named menu bar title readable to assistive technology. The name is stored as a dynamic
 * property on the title's action, and the factory looks for that property when Qt asks it about an
 * object; a match yields an interface tied to the action and its bar. The interface keeps no copy
 * of the name, state or place but reads them from those two objects when asked, through guarded
 * pointers that turn null once either is deleted.
 */
#include "platform/interface/internal/MenuTitleAccessible.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

namespace kit_internal {
namespace {

constexpr const char* kNameProperty = "kit_accessible_name";

QAccessibleInterface* make_title_interface(const QString& class_name, QObject* object)
{
    auto* action = qobject_cast<QAction*>(object);
    // Qt asks by class name, going up the object's inheritance chain until a factory answers, so a
    // QAction subclass is matched when the walk reaches "QAction". Null leaves an unnamed action
    // to whatever else Qt can offer for it.
    if (class_name != QLatin1String("QAction") || action == nullptr ||
        !action->property(kNameProperty).isValid())
        return nullptr;
    for (QObject* owner : action->associatedObjects()) {
        if (auto* bar = qobject_cast<QMenuBar*>(owner))
            return new MenuTitleAccessible(bar, action);
    }
    return nullptr;
}

}  // namespace

void SetMenuTitleAccessibleName(QAction* title, const QString& name)
{
    static bool installed = false;  // GUI thread only
    if (!installed) {
        QAccessible::installFactory(make_title_interface);
        installed = true;
    }
    // Even an empty name makes the property valid, so the factory still answers for such a title.
    title->setProperty(kNameProperty, name);
    if (QMenu* menu = title->menu())
        menu->setAccessibleName(name);
}

MenuTitleAccessible::MenuTitleAccessible(QMenuBar* bar, QAction* title) : bar_(bar), title_(title)
{
}

bool MenuTitleAccessible::isValid() const
{
    return bar_ && title_;
}

QObject* MenuTitleAccessible::object() const
{
    return title_.data();
}

QAccessibleInterface* MenuTitleAccessible::childAt(int /*x*/, int /*y*/) const
{
    return nullptr;
}

QAccessibleInterface* MenuTitleAccessible::parent() const
{
    return bar_ ? QAccessible::queryAccessibleInterface(bar_.data()) : nullptr;
}

QAccessibleInterface* MenuTitleAccessible::child(int index) const
{
    if (index != 0 || !title_ || title_->menu() == nullptr)
        return nullptr;
    return QAccessible::queryAccessibleInterface(title_->menu());
}

int MenuTitleAccessible::childCount() const
{
    return title_ && title_->menu() != nullptr ? 1 : 0;
}

int MenuTitleAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return child != nullptr && title_ && child->object() == title_->menu() ? 0 : -1;
}

QString MenuTitleAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name || !title_)
        return {};
    return title_->property(kNameProperty).toString();
}

void MenuTitleAccessible::setText(QAccessible::Text /*t*/, const QString& /*text*/) {}

QRect MenuTitleAccessible::rect() const
{
    if (!isValid())
        return {};
    // actionGeometry() is in the bar's coordinates, so the corner is mapped to the screen while
    // the size carries over.
    const QRect cell = bar_->actionGeometry(title_.data());
    return QRect(bar_->mapToGlobal(cell.topLeft()), cell.size());
}

QAccessible::Role MenuTitleAccessible::role() const
{
    return QAccessible::MenuItem;
}

QAccessible::State MenuTitleAccessible::state() const
{
    QAccessible::State state;
    if (!isValid())
        return state;
    state.focusable = true;
    // An action cannot hold keyboard focus itself; the bar's active title stands in for it.
    state.focused = bar_->activeAction() == title_.data();
    state.disabled = !title_->isEnabled() || !bar_->isEnabled();
    state.invisible = !title_->isVisible() || !bar_->isVisible();
    state.hasPopup = title_->menu() != nullptr;
    state.expanded = title_->menu() != nullptr && title_->menu()->isVisible();
    return state;
}

void* MenuTitleAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast must happen here: the action base lies at a different address from the first base,
    // and a void pointer cannot be adjusted afterwards.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList MenuTitleAccessible::actionNames() const
{
    return {pressAction(), showMenuAction()};
}

void MenuTitleAccessible::doAction(const QString& action_name)
{
    if (!isValid() || !title_->isEnabled() || !bar_->isEnabled())
        return;
    if (action_name == pressAction() || action_name == showMenuAction())
        bar_->setActiveAction(title_.data());  // opens its menu
}

QStringList MenuTitleAccessible::keyBindingsForAction(const QString& /*action_name*/) const
{
    return {};
}

}  // namespace kit_internal
