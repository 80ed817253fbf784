// The outline-list parts of kit_testing: what the view of a list holds, and clicks on its rows,
// delivered as real mouse events to the view's viewport.

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextDocument>

#include "platform/interface/internal/GuiWindows.h"
#include "platform/interface/internal/OutlineListMirror.h"
#include "platform/interface/internal/OutlineView.h"
#include "platform/testing/KitTesting.h"

namespace kit_testing {

namespace {

using kit_internal::OutlineListMirror;
using kit_internal::OutlineRows;
using kit_internal::OutlineView;

// The cast gives null both when no view has that name and when the view found is of another type,
// so callers need one null check for both cases.
OutlineView* FindList(BWindow* window, const char* name)
{
    auto* mirror =
        dynamic_cast<OutlineListMirror*>(kit_internal::GuiWindows::FindView(window, name));
    return mirror == nullptr ? nullptr : mirror->View();
}

// `row` counts the full list, hidden rows included; a caller that holds a shown row converts it
// with RowOfShown first.
GuiRow RowOf(const OutlineRows& rows, int32 row)
{
    const RowText* text = rows.Text(row);
    return GuiRow{rows.Level(row), text != nullptr ? std::string(text->View()) : std::string(),
                  rows.Expanded(row), rows.IsChecked(row)};
}

// `at` is in the widget's own coordinates. sendEvent handles the event before it returns, so the
// event can live on the stack and callers can read the view's new state right after.
void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& at)
{
    // The buttons held once the event has happened: none after a release, the left one after a
    // press or double-click. The button that caused the event is passed separately and is the left
    // one each time.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The centre of a shown row, scrolled into view; null point when there is no such row.
QPoint RowCentre(OutlineView* view, int shown_row)
{
    if (shown_row < 0 || shown_row >= view->Rows().ShownCount())
        return QPoint();
    // Scroll before taking any rectangle: scrolling moves the rows, so a position read earlier
    // could point at another row.
    view->ScrollToShown(shown_row);
    const QRect rect = view->ShownRowRect(shown_row);
    // Right of the disclosure control and the indentation, where a click selects.
    const int32 row = view->Rows().RowOfShown(shown_row);
    // With the control's right edge at 20 and the row's at 200, left is 24 and the click lands at
    // x = 112. A row whose right edge is at 24 or less has no room for the click and gives the
    // null point.
    const int left = view->DisclosureRect(shown_row).right() + 4;
    return row < 0 || left >= rect.right() ? QPoint()
                                           : QPoint((left + rect.right()) / 2, rect.center().y());
}

// The list and, in `*at`, the centre of its shown row, for a click there; null when either is
// missing.
OutlineView* FindShownRow(BWindow* window, const char* list_view_name, int shown_row, QPoint* at)
{
    OutlineView* view = FindList(window, list_view_name);
    if (view == nullptr)
        return nullptr;
    *at = RowCentre(view, shown_row);
    // QPoint() is (0, 0), which is what isNull() tests for, so the point itself carries
    // RowCentre's failure.
    return at->isNull() ? nullptr : view;
}

}  // namespace

// Goes over the full list, rows under collapsed parents included, so an index into the result is
// the `full_row` that SetRowExpanded takes. A missing list gives the same empty result as an empty
// one.
std::vector<GuiRow> GuiRows(BWindow* window, const char* list_view_name)
{
    std::vector<GuiRow> rows;
    OutlineView* view = FindList(window, list_view_name);
    if (view == nullptr)
        return rows;
    for (int32 row = 0; row < view->Rows().Count(); ++row)
        rows.push_back(RowOf(view->Rows(), row));
    return rows;
}

int GuiRowCount(BWindow* window, const char* list_view_name)
{
    OutlineView* view = FindList(window, list_view_name);
    return view == nullptr ? 0 : view->Rows().Count();
}

// An index into this result is the `shown_row` of the click functions. If row 1 is hidden under a
// collapsed row 0, full row 2 is at index 1 here.
std::vector<GuiRow> ShownGuiRows(BWindow* window, const char* list_view_name)
{
    std::vector<GuiRow> rows;
    OutlineView* view = FindList(window, list_view_name);
    if (view == nullptr)
        return rows;
    for (int32 shown = 0; shown < view->Rows().ShownCount(); ++shown)
        rows.push_back(RowOf(view->Rows(), view->Rows().RowOfShown(shown)));
    return rows;
}

// True means that the press and release were sent, not that the selection changed.
bool ClickRow(BWindow* window, const char* list_view_name, int shown_row)
{
    QPoint at;
    OutlineView* view = FindShownRow(window, list_view_name, shown_row, &at);
    if (view == nullptr)
        return false;
    SendMouse(view->viewport(), QEvent::MouseButtonPress, at);
    SendMouse(view->viewport(), QEvent::MouseButtonRelease, at);
    return true;
}

// Aims at the check box itself, which RowCentre would miss, so the range check is repeated here. A
// list that shows no check marks gives false.
bool ClickRowCheckBox(BWindow* window, const char* list_view_name, int shown_row)
{
    OutlineView* view = FindList(window, list_view_name);
    if (view == nullptr || !view->CheckMarksShown() || shown_row < 0 ||
        shown_row >= view->Rows().ShownCount())
        return false;
    view->ScrollToShown(shown_row);
    const QPoint at = view->CheckBoxRect(shown_row).center();
    SendMouse(view->viewport(), QEvent::MouseButtonPress, at);
    SendMouse(view->viewport(), QEvent::MouseButtonRelease, at);
    return true;
}

bool DoubleClickRow(BWindow* window, const char* list_view_name, int shown_row)
{
    QPoint at;
    OutlineView* view = FindShownRow(window, list_view_name, shown_row, &at);
    if (view == nullptr)
        return false;
    // What a window system delivers for a double-click: a click, then a second press that is
    // reported as the double-click.
    SendMouse(view->viewport(), QEvent::MouseButtonPress, at);
    SendMouse(view->viewport(), QEvent::MouseButtonRelease, at);
    SendMouse(view->viewport(), QEvent::MouseButtonDblClick, at);
    // Ends the second press, so that the view is not left with a button held down.
    SendMouse(view->viewport(), QEvent::MouseButtonRelease, at);
    return true;
}

bool OpenRowContextMenu(BWindow* window, const char* list_view_name, int shown_row)
{
    QPoint at;
    OutlineView* view = FindShownRow(window, list_view_name, shown_row, &at);
    if (view == nullptr)
        return false;
    // What a window system delivers for a right click: press, release, then the menu request.
    QWidget* viewport = view->viewport();
    const QPointF global(viewport->mapToGlobal(at));
    // Built by hand because SendMouse sends left-button events only.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    // Qt does not derive a menu request from mouse events sent this way, so it has to be sent as
    // well.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &request);
    // A popup of another kind does not end the wait; any QMenu does, whichever widget opened it.
    return RunGuiUntil(
        [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 2000);
}

// Takes an index into the full list, unlike the click functions, and turns it into a shown row for
// the click.
bool SetRowExpanded(BWindow* window, const char* list_view_name, int full_row, bool expanded)
{
    OutlineView* view = FindList(window, list_view_name);
    if (view == nullptr)
        return false;
    const OutlineRows& rows = view->Rows();
    if (full_row < 0 || full_row >= rows.Count() || !rows.HasChildren(full_row))
        return false;  // no disclosure control to click
    // A row inside a collapsed parent has no place to click, so nested rows must be expanded from
    // the outermost in.
    const int32 shown = rows.ShownOfRow(full_row);
    if (shown < 0)
        return false;  // the row is not shown
    // A click on the control toggles the row, so one sent to a row already in the wanted state
    // would undo it.
    if (rows.Expanded(full_row) == expanded)
        return true;
    view->ScrollToShown(shown);
    const QPoint at = view->DisclosureRect(shown).center();
    SendMouse(view->viewport(), QEvent::MouseButtonPress, at);
    SendMouse(view->viewport(), QEvent::MouseButtonRelease, at);
    // Read again after the click, so a click that left the row as it was gives false.
    return rows.Expanded(full_row) == expanded;
}

ListScroll ListScrollState(BWindow* window, const char* list_view_name)
{
    OutlineView* view = FindList(window, list_view_name);
    if (view == nullptr)
        return ListScroll();
    const QScrollBar* bar = view->verticalScrollBar();
    return ListScroll{bar->value(), bar->maximum(), bar->pageStep()};
}

std::vector<RowRun> ShownRowLayout(BWindow* window, const char* list_view_name, int shown_row)
{
    OutlineView* view = FindList(window, list_view_name);
    return view == nullptr ? std::vector<RowRun>() : view->ShownRowLayout(shown_row);
}

std::string RowToolTipText(BWindow* window, const char* list_view_name, int shown_row)
{
    OutlineView* view = FindList(window, list_view_name);
    if (view == nullptr || shown_row < 0 || shown_row >= view->Rows().ShownCount())
        return {};
    // The tool tip is HTML; passing it through a document drops the tags and decodes the entities,
    // so "a&lt;b" comes back as "a<b", the text a user would read.
    QTextDocument document;
    document.setHtml(
        kit_internal::RowToolTip(view->Rows().Text(view->Rows().RowOfShown(shown_row))));
    return document.toPlainText().toStdString();
}

}  // namespace kit_testing
