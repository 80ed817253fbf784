// The outline-list parts of kit_testing: what the Qt model and view of a list hold, and clicks
// on its rows, delivered as real mouse events to the view's viewport.

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <functional>

#include "platform/KitTesting.h"
#include "platform/internal/GuiWindows.h"
#include "platform/internal/OutlineListMirror.h"
#include "platform/internal/OutlineModel.h"
#include "platform/internal/OutlineTreeView.h"

namespace kit_testing {

namespace {

using kit_internal::OutlineListMirror;
using kit_internal::OutlineModel;
using kit_internal::OutlineTreeView;

// Null when no view has that name, when the view is not an outline list, or when its Qt view does
// not exist, so callers need a single test.
OutlineListMirror* FindList(BWindow* window, const char* name)
{
    auto* mirror = dynamic_cast<OutlineListMirror*>(kit_internal::GuiWindows::FindView(window, name));
    if (mirror == nullptr || mirror->View() == nullptr)
        return nullptr;
    return mirror;
}

// The index must name a real row, as the node is read without a test. A row without text gives an
// empty string.
GuiRow RowOf(const OutlineModel& model, const QModelIndex& index, int level)
{
    const kit_internal::ListNode* node = model.NodeAt(index);
    return GuiRow{level, node->text ? *node->text : std::string(), node->expanded};
}

// Visits the rows in row-position order; `descend` says whether to go under a row. Stops when
// `visit` returns false.
void Walk(const OutlineModel& model, const std::function<bool(const QModelIndex&, int)>& visit,
          const std::function<bool(const QModelIndex&)>& descend)
{
    // A std::function rather than a plain lambda, so that it can call itself by name. It visits a
    // row before its children, and a false from `visit` passes up through each level and ends the
    // whole walk.
    std::function<bool(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int level) {
        const int rows = model.rowCount(parent);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            if (!visit(index, level))
                return false;
            // A false from `descend` only skips the row's children; the walk goes on with the next
            // sibling.
            if (descend(index) && !walk(index, level + 1))
                return false;
        }
        return true;
    };
    walk(QModelIndex(), 0);
}

// Finds row `n`, counted from 0 in walking order. With a collapsed A holding A1, followed by B,
// row 1 is B when `shown_only` is set and A1 otherwise. A negative or too large `n` never matches
// and gives an invalid index.
QModelIndex NthRow(const OutlineListMirror& list, int n, bool shown_only)
{
    QModelIndex found;
    int seen = 0;
    Walk(
        *list.Model(),
        [&](const QModelIndex& index, int) {
            // Counts each visited row, then compares the count before the increment, so the first
            // row is number 0.
            if (seen++ != n)
                return true;
            found = index;
            return false;
        },
        [&](const QModelIndex& index) { return !shown_only || list.View()->isExpanded(index); });
    return found;
}

void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& at)
{
    // Qt wants the buttons still held after the event: none for a release, the left one for a
    // press or double-click.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    // sendEvent delivers before it returns, so the event can live on the stack and its effects on
    // this thread can be checked right after.
    QApplication::sendEvent(widget, &event);
}

// The centre of a shown row, scrolled into view; null point when the row is not shown.
QPoint RowCentre(OutlineTreeView* view, const QModelIndex& index)
{
    // Scrolling comes first because visualRect is in viewport coordinates, which change as the
    // view scrolls.
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    return rect.isEmpty() ? QPoint() : rect.center();
}

}  // namespace

std::vector<GuiRow> GuiRows(BWindow* window, const char* list_view_name)
{
    std::vector<GuiRow> rows;
    OutlineListMirror* list = FindList(window, list_view_name);
    if (list == nullptr)
        return rows;
    // Descends everywhere, so rows under collapsed parents are included; a row's place in the
    // result is the `full_row` that SetRowExpanded takes.
    Walk(
        *list->Model(),
        [&](const QModelIndex& index, int level) {
            rows.push_back(RowOf(*list->Model(), index, level));
            return true;
        },
        [](const QModelIndex&) { return true; });
    return rows;
}

int GuiRowCount(BWindow* window, const char* list_view_name)
{
    OutlineListMirror* list = FindList(window, list_view_name);
    // Asks the model for its count instead of walking the rows, which matters for long lists.
    return list == nullptr ? 0 : static_cast<int>(list->Model()->KnownRowCount());
}

std::vector<GuiRow> ShownGuiRows(BWindow* window, const char* list_view_name)
{
    std::vector<GuiRow> rows;
    OutlineListMirror* list = FindList(window, list_view_name);
    if (list == nullptr)
        return rows;
    // Goes under expanded rows only, the same walk that NthRow makes for shown rows. A row's place
    // in this result is therefore the `shown_row` for the click functions, as long as the list has
    // not changed in between.
    Walk(
        *list->Model(),
        [&](const QModelIndex& index, int level) {
            rows.push_back(RowOf(*list->Model(), index, level));
            return true;
        },
        [&](const QModelIndex& index) { return list->View()->isExpanded(index); });
    return rows;
}

// True means that the press and release were delivered to the row's centre, not that the list
// reacted to them.
bool ClickRow(BWindow* window, const char* list_view_name, int shown_row)
{
    OutlineListMirror* list = FindList(window, list_view_name);
    if (list == nullptr)
        return false;
    const QModelIndex index = NthRow(*list, shown_row, true);
    if (!index.isValid())
        return false;
    const QPoint at = RowCentre(list->View(), index);
    if (at.isNull())
        return false;
    QWidget* viewport = list->View()->viewport();
    SendMouse(viewport, QEvent::MouseButtonPress, at);
    SendMouse(viewport, QEvent::MouseButtonRelease, at);
    return true;
}

bool DoubleClickRow(BWindow* window, const char* list_view_name, int shown_row)
{
    OutlineListMirror* list = FindList(window, list_view_name);
    if (list == nullptr)
        return false;
    const QModelIndex index = NthRow(*list, shown_row, true);
    if (!index.isValid())
        return false;
    // Worked out once and used for all four events, so they land on one spot even if the first
    // click scrolls the view.
    const QPoint at = RowCentre(list->View(), index);
    if (at.isNull())
        return false;
    // What a window system delivers for a double-click: a click, then a second press that is
    // reported as the double-click.
    QWidget* viewport = list->View()->viewport();
    SendMouse(viewport, QEvent::MouseButtonPress, at);
    SendMouse(viewport, QEvent::MouseButtonRelease, at);
    SendMouse(viewport, QEvent::MouseButtonDblClick, at);
    SendMouse(viewport, QEvent::MouseButtonRelease, at);
    return true;
}

bool OpenRowContextMenu(BWindow* window, const char* list_view_name, int shown_row)
{
    OutlineListMirror* list = FindList(window, list_view_name);
    if (list == nullptr)
        return false;
    const QModelIndex index = NthRow(*list, shown_row, true);
    if (!index.isValid())
        return false;
    const QPoint at = RowCentre(list->View(), index);
    if (at.isNull())
        return false;
    // What a window system delivers for a right click: press, release, then the menu request.
    QWidget* viewport = list->View()->viewport();
    // Mouse events carry a global position beside the local one, and menus are commonly placed by
    // it.
    const QPointF global(viewport->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &request);
    // The menu need not open while the request is being delivered, so the GUI is run until a QMenu
    // is the active popup. False means none appeared within the limit.
    return RunGuiUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 2000);
}

bool SetRowExpanded(BWindow* window, const char* list_view_name, int full_row, bool expanded)
{
    OutlineListMirror* list = FindList(window, list_view_name);
    if (list == nullptr)
        return false;
    OutlineTreeView* view = list->View();
    // Counted over all rows, collapsed branches included, unlike the `shown_row` of the click
    // functions.
    const QModelIndex index = NthRow(*list, full_row, false);
    if (!index.isValid() || !list->Model()->hasChildren(index))
        return false;  // no disclosure control to click
    // Climbs from the parent to the top level, where the index turns invalid. One collapsed
    // ancestor hides the row, leaving no control on screen to click.
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent()) {
        if (!view->isExpanded(above))
            return false;  // the row is not shown
    }
    // The click below toggles, so a row already in the wanted state must be left alone or it would
    // flip to the opposite one.
    if (view->isExpanded(index) == expanded)
        return true;
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    // The disclosure control sits in the indentation just left of the row's text.
    const QPoint at(rect.left() - view->indentation() / 2, rect.center().y());
    SendMouse(view->viewport(), QEvent::MouseButtonPress, at);
    SendMouse(view->viewport(), QEvent::MouseButtonRelease, at);
    // Reads the state back from the view, so a click that missed the control or was ignored gives
    // false.
    return view->isExpanded(index) == expanded;
}

}  // namespace kit_testing
