/*
 * Finds mirrors in two ways: by window address in a map, and by the "kit_mirror" property on a
 * widget. FindView combines them, going from the window's widget down, while MirrorOf climbs from
 * a widget through its parents.
 */
#include "platform/interface/internal/GuiWindows.h"

#include <QVariant>
#include <QWidget>
#include <map>

#include "platform/interface/internal/ViewMirror.h"
#include "platform/interface/internal/WindowMirror.h"

namespace kit_internal {
namespace {

std::map<const BWindow*, WindowMirror*>& windows()  // GUI thread only
{
    static auto* index = new std::map<const BWindow*, WindowMirror*>;
    return *index;
}

ViewMirror* property_mirror(const QObject* object)
{
    // The property holds the mirror's address as an integer; a widget without it gives an invalid
    // QVariant and so null.
    const QVariant value = object->property("kit_mirror");
    return value.isValid() ? reinterpret_cast<ViewMirror*>(value.value<quintptr>()) : nullptr;
}

ViewMirror* find_named(QObject* object, const QString& name)
{
    for (QObject* child : object->children()) {
        if (!child->isWidgetType())
            continue;
        // A matching name without a mirror does not end the search, which goes on among that
        // child's own children and then its siblings.
        if (child->objectName() == name) {
            if (ViewMirror* mirror = property_mirror(child))
                return mirror;
        }
        if (ViewMirror* found = find_named(child, name))
            return found;
    }
    return nullptr;
}

}  // namespace

void GuiWindows::Add(const BWindow* window, WindowMirror* mirror)
{
    windows()[window] = mirror;
}

void GuiWindows::Remove(const BWindow* window)
{
    windows().erase(window);
}

WindowMirror* GuiWindows::Find(const BWindow* window)
{
    // Uses find rather than operator[], which would add a null entry for an unknown window.
    auto it = windows().find(window);
    return it == windows().end() ? nullptr : it->second;
}

ViewMirror* GuiWindows::FindView(const BWindow* window, const char* name)
{
    WindowMirror* mirror = Find(window);
    // The window's own widget is only the starting point: its name is not compared.
    if (mirror == nullptr || mirror->Widget() == nullptr || name == nullptr)
        return nullptr;
    return find_named(mirror->Widget(), QString::fromUtf8(name));
}

ViewMirror* GuiWindows::MirrorOf(QWidget* widget)
{
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (ViewMirror* mirror = property_mirror(w))
            return mirror;
    }
    return nullptr;
}

}  // namespace kit_internal
