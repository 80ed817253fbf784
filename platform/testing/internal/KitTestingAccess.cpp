// kit_testing's look at accessibility, focus and contrast: what assistive technology reads from
// a view's widget, whether it shows the focus, and how well its text stands out.

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaEnum>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "platform/interface/internal/GuiQueue.h"
#include "platform/interface/internal/GuiWindows.h"
#include "platform/interface/internal/ReadableText.h"
#include "platform/interface/internal/TextControlMirror.h"
#include "platform/interface/internal/ViewMirror.h"
#include "platform/testing/KitTesting.h"

namespace kit_testing {
namespace {

using kit_internal::ViewMirror;

// Looks a view up only after queued kit updates have been applied, so a view added or changed just
// before the call is found in its present state. Null when there is no such view.
ViewMirror* find_mirror(BWindow* window, const char* view_name)
{
    kit_internal::DrainGui();
    return kit_internal::GuiWindows::FindView(window, view_name);
}

// A null or invalid interface gives the default result with exists false, so callers can pass on
// whatever Qt returned. The state flags and child count keep their defaults here.
AccessibleInfo describe(QAccessibleInterface* iface)
{
    AccessibleInfo info;
    if (iface == nullptr || !iface->isValid())
        return info;
    info.exists = true;
    info.role = QMetaEnum::fromType<QAccessible::Role>().valueToKey(iface->role());
    info.name = iface->text(QAccessible::Name).toStdString();
    return info;
}

// The colour the widget is drawn on: the window colour of the nearest widget, itself or above,
// that fills its background.
QColor fill_below(const QWidget* widget)
{
    // Widgets that do not fill their background let an ancestor's show through, so the walk climbs
    // until one does. A label in a plain container inside a window takes the window's colour,
    // because isWindow() ends the climb there.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(QPalette::Window);
    }
    return widget->palette().color(QPalette::Window);
}

double contrast(const QWidget* widget, QPalette::ColorRole text, const QColor& background)
{
    // A disabled widget is measured with its greyed colours, any other with the active ones, even
    // while its window is inactive.
    const QPalette::ColorGroup group = widget->isEnabled() ? QPalette::Active : QPalette::Disabled;
    return kit_internal::ContrastRatio(widget->palette().color(group, text), background);
}

double role_contrast(const QWidget* widget, QPalette::ColorRole text, QPalette::ColorRole base)
{
    const QPalette::ColorGroup group = widget->isEnabled() ? QPalette::Active : QPalette::Disabled;
    return contrast(widget, text, widget->palette().color(group, base));
}

QImage picture(QWidget* widget)
{
    // Painting and grabbing both happen before the call returns, so a picture taken right after a
    // focus change already shows it.
    widget->repaint();
    return widget->grab().toImage();
}

}  // namespace

AccessibleInfo Accessible(BWindow* window, const char* view_name)
{
    ViewMirror* mirror = find_mirror(window, view_name);
    QWidget* widget = mirror != nullptr ? mirror->InputWidget() : nullptr;
    return widget != nullptr ? describe(QAccessible::queryAccessibleInterface(widget))
                             : AccessibleInfo();
}

std::vector<AccessibleInfo> AccessibleMenu(BWindow* window, const char* menu_bar_name,
                                           int title_index)
{
    std::vector<AccessibleInfo> items;
    ViewMirror* mirror = find_mirror(window, menu_bar_name);
    auto* bar = mirror != nullptr ? qobject_cast<QMenuBar*>(mirror->Widget()) : nullptr;
    QAccessibleInterface* bar_iface =
        bar != nullptr ? QAccessible::queryAccessibleInterface(bar) : nullptr;
    // A missing bar or a title index out of range gives an empty list.
    if (bar_iface == nullptr || title_index < 0 || title_index >= bar_iface->childCount())
        return items;
    QAccessibleInterface* title = bar_iface->child(title_index);
    // The title itself comes first, so menu item i is at position i + 1: a menu of three items
    // gives four entries.
    items.push_back(describe(title));
    // The title's child is its menu, whose children are the items.
    QAccessibleInterface* menu =
        title != nullptr && title->childCount() > 0 ? title->child(0) : nullptr;
    for (int i = 0; menu != nullptr && i < menu->childCount(); ++i)
        items.push_back(describe(menu->child(i)));
    return items;
}

bool ShowsFocus(BWindow* window, const char* view_name)
{
    ViewMirror* mirror = find_mirror(window, view_name);
    QWidget* widget = mirror != nullptr ? mirror->InputWidget() : nullptr;
    // focusWidget() is the window's own record of its focus and holds even while the window is
    // inactive. A view without the focus gives false; the focus is not moved to it.
    if (widget == nullptr || widget->window()->focusWidget() != widget)
        return false;
    // The focus shows in the active window only.
    QWidget* top = widget->window();
    if (QApplication::activeWindow() != top) {
        // activateWindow() only asks the window system, while setActiveWindow() makes Qt treat the
        // window as active at once, which the pictures below depend on.
        top->activateWindow();
        QApplication::setActiveWindow(top);
    }
    // The whole view: a text control's field and label.
    QWidget* view = mirror->Widget();
    const QImage focused = picture(view);
    // The second picture differs from the first only by the focus, so any differing pixel counts
    // as showing it. The focus is given back afterwards.
    widget->clearFocus();
    const QImage unfocused = picture(view);
    widget->setFocus(Qt::OtherFocusReason);
    return focused != unfocused;
}

// Works from palette colours, not from drawn pixels. Without a widget it returns 0, which no real
// contrast can be, as the ratio starts at 1.
double TextContrast(BWindow* window, const char* view_name)
{
    ViewMirror* mirror = find_mirror(window, view_name);
    QWidget* widget = mirror != nullptr ? mirror->Widget() : nullptr;
    if (widget == nullptr)
        return 0;
    if (auto* text = dynamic_cast<kit_internal::TextControlMirror*>(mirror)) {
        double least = role_contrast(text->Field(), QPalette::Text, QPalette::Base);
        // The worse of field and label counts: 12 for the field and 4.6 for the label give 4.6. An
        // empty label draws no text and is left out.
        if (!text->Label().empty())
            least = std::min(least, contrast(text->LabelWidget(), QPalette::WindowText,
                                             fill_below(text->LabelWidget())));
        return least;
    }
    if (qobject_cast<QPushButton*>(widget) != nullptr)
        return role_contrast(widget, QPalette::ButtonText, QPalette::Button);
    // Menu bar titles use the button text colour but lie on the window colour, so neither the
    // button case above nor the general case below fits them.
    if (qobject_cast<QMenuBar*>(widget) != nullptr)
        return role_contrast(widget, QPalette::ButtonText, QPalette::Window);
    return contrast(widget, QPalette::WindowText, fill_below(widget));
}

}  // namespace kit_testing
