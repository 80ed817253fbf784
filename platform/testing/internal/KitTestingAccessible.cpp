// The accessibility, palette and contrast parts of kit_testing: what assistive tools see of the
// widgets through Qt's accessible interfaces, and how readable their texts are under a palette.

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMetaEnum>
#include <QPalette>
#include <QStyle>
#include <map>
#include <mutex>

#include "platform/interface/internal/AccessibleEvents.h"
#include "platform/interface/internal/GuiQueue.h"
#include "platform/interface/internal/GuiWindows.h"
#include "platform/interface/internal/OutlineListMirror.h"
#include "platform/interface/internal/OutlineRowPainter.h"
#include "platform/interface/internal/TextContrast.h"
#include "platform/interface/internal/ViewMirror.h"
#include "platform/testing/KitTesting.h"

namespace kit_testing {

namespace {

using kit_internal::ContrastRatio;

// The list shared by record(), which appends to it, and TakeAccessibleEvents(), which empties it.
// It keeps growing until it is taken.
std::vector<AccessibleEventInfo>& recorded()
{
    static std::vector<AccessibleEventInfo> events;
    return events;
}

// Turns a Qt enum value into its key. A value without one becomes its number, so a role of 70000
// reads "70000" and a null key never reaches std::string.
template <class Enum>
std::string enum_name(Enum value)
{
    const char* key = QMetaEnum::fromType<Enum>().valueToKey(static_cast<int>(value));
    return key != nullptr ? key : std::to_string(static_cast<int>(value));
}

// Copies role, name and expanded state while the event is being sent, since the object may change
// or vanish before a test reads the list.
void record(QAccessibleEvent* event)
{
    AccessibleEventInfo info;
    info.event = enum_name(event->type());
    // An event without an accessible object is still recorded, with its role and name left empty.
    if (QAccessibleInterface* object = event->accessibleInterface()) {
        info.role = enum_name(object->role());
        info.name = object->text(QAccessible::Name).toStdString();
        info.expanded = object->state().expanded;
    }
    recorded().push_back(std::move(info));
}

AccessibleInfo info_of(QAccessibleInterface* object)
{
    AccessibleInfo info;
    if (object == nullptr || !object->isValid())
        return info;
    info.exists = true;
    info.role = enum_name(object->role());
    info.name = object->text(QAccessible::Name).toStdString();
    info.child_count = object->childCount();
    // One snapshot of the state serves all the flags, so they agree with each other.
    const QAccessible::State state = object->state();
    info.focusable = state.focusable;
    info.focused = state.focused;
    info.selected = state.selected;
    info.expandable = state.expandable;
    info.expanded = state.expanded;
    info.collapsed = state.collapsed;
    return info;
}

// Applies queued updates before the lookup, then gives the widget that takes the input rather than
// the view's outer one. Null when the view or its widget is missing.
QWidget* widget_of(BWindow* window, const char* view_name)
{
    kit_internal::DrainGui();
    kit_internal::ViewMirror* mirror = kit_internal::GuiWindows::FindView(window, view_name);
    return mirror != nullptr ? mirror->InputWidget() : nullptr;
}

// Qt keeps and owns the interface it returns, so callers must not delete it or hold on to it past
// the widget's life.
QAccessibleInterface* accessible_of(BWindow* window, const char* view_name)
{
    QWidget* widget = widget_of(window, view_name);
    return widget != nullptr ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

}  // namespace

void EnableAccessibility()
{
    EnsureGui();
    // The offscreen platform has no accessibility bridge, so Qt's own stays inactive: the kit's
    // tap gets the events its widgets send.
    kit_internal::SetAccessibleEventTap(record);
}

AccessibleInfo AccessibleOf(BWindow* window, const char* view_name)
{
    return info_of(accessible_of(window, view_name));
}

AccessibleInfo AccessibleChild(BWindow* window, const char* view_name, int index)
{
    QAccessibleInterface* object = accessible_of(window, view_name);
    // A null child, like a missing view, comes back from info_of() with exists false.
    return info_of(object != nullptr ? object->child(index) : nullptr);
}

int AccessibleFocusChild(BWindow* window, const char* view_name)
{
    QAccessibleInterface* object = accessible_of(window, view_name);
    QAccessibleInterface* focus = object != nullptr ? object->focusChild() : nullptr;
    // The result is also -1 when the focus is on something that is not a direct child of the
    // object.
    return focus != nullptr ? object->indexOfChild(focus) : -1;
}

std::vector<AccessibleEventInfo> TakeAccessibleEvents()
{
    // Queued updates can send events as they reach the widgets, so they are applied first and
    // their events belong to this batch.
    kit_internal::DrainGui();
    // Leaves an empty list behind, so no event is handed over twice.
    return std::exchange(recorded(), {});
}

bool OpenContextMenuPosition(int* x, int* y)
{
    RunGuiUntil(
        [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu != nullptr && menu->isVisible();
        },
        2000);
    // The wait's result is not needed: the popup is looked up afresh, and if two seconds brought
    // no menu, x and y stay untouched.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr)
        return false;
    *x = menu->geometry().x();
    *y = menu->geometry().y();
    return true;
}

void CloseContextMenu()
{
    // Only the active popup is closed, and only if it is a menu. The updates that closing it
    // queued are then applied.
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        menu->close();
    kit_internal::DrainGui();
}

bool ShownRowScreenRect(BWindow* window, const char* list_view_name, int shown_row, int* x, int* y,
                        int* width, int* height)
{
    kit_internal::DrainGui();
    auto* mirror = dynamic_cast<kit_internal::OutlineListMirror*>(
        kit_internal::GuiWindows::FindView(window, list_view_name));
    kit_internal::OutlineView* view = mirror != nullptr ? mirror->View() : nullptr;
    // Also false when the named view is not an outline list, because the cast above then gives
    // null. With three rows shown, valid positions are 0 to 2.
    if (view == nullptr || shown_row < 0 || shown_row >= view->Rows().ShownCount())
        return false;
    const QRect rect = view->ShownRowRect(shown_row);
    // The row's rectangle is relative to the viewport, so the viewport, not the list widget around
    // it, must do the mapping to the screen.
    const QPoint top_left = view->viewport()->mapToGlobal(rect.topLeft());
    *x = top_left.x();
    *y = top_left.y();
    *width = rect.width();
    *height = rect.height();
    return true;
}

void UseDarkPalette(bool dark)
{
    EnsureGui();
    if (!dark) {
        // Light means the style's own standard palette, not whatever palette was set before the
        // dark one.
        QApplication::setPalette(QApplication::style()->standardPalette());
        kit_internal::DrainGui();
        return;
    }
    // The colours of a common dark desktop theme.
    QPalette palette;
    const QColor window(53, 53, 53);
    const QColor text(238, 238, 236);
    // setColor() without a colour group sets the active, inactive and disabled groups alike, so
    // disabled widgets get these same colours.
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(45, 45, 45));
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(21, 83, 158));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(145, 145, 145));
    QApplication::setPalette(palette);
    kit_internal::DrainGui();
}

// Measures pixels really drawn, so it also catches colours that do not come from the palette.
// Returns 0 when there is no widget or its picture is empty.
double DrawnTextContrast(BWindow* window, const char* view_name)
{
    QWidget* widget = widget_of(window, view_name);
    if (widget == nullptr)
        return 0;
    // A format without transparency makes equal colours equal map keys, so they are counted
    // together.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    if (counts.empty())
        return 0;
    QRgb fill = counts.begin()->first;
    // On a tie the colour with the lower map key stays the fill, so the result does not depend on
    // where the pixels lie.
    for (const auto& [colour, count] : counts)
        if (count > counts[fill])
            fill = colour;
    // Starts at 1, the ratio of a colour to itself, which is what a widget drawn in one colour
    // gives.
    double best = 1;
    for (const auto& [colour, count] : counts)
        best = std::max(best, ContrastRatio(QColor(colour), QColor(fill)));
    return best;
}

double LeastRowTextContrast(BWindow* window, const char* list_view_name)
{
    QWidget* widget = widget_of(window, list_view_name);
    if (widget == nullptr)
        return 0;
    // 21 is the highest possible ratio, black on white, so the first colour compared can only keep
    // or lower it.
    double least = 21;
    for (const bool selected : {false, true}) {
        const auto colors =
            kit_internal::OutlineRowPainter::ColorsOf(widget->palette(), selected, false);
        // Selected rows have their own base colour, so each text colour is compared with the fill
        // of the same selection state, six pairs in all.
        for (const QColor& text : {colors.text, colors.quiet, colors.symbol})
            least = std::min(least, ContrastRatio(text, colors.base));
    }
    return least;
}

}  // namespace kit_testing
