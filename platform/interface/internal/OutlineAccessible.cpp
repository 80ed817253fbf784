/*
 * Presents an outline view to Qt's accessibility as a tree with one child per shown row. Two
 * numberings meet here: children are counted by shown index, while row items and their cache go by
 * row position, so the view's rows translate between them. Qt's queries and the view's change
 * notices both reach a row through RowItem(), which creates its interface on first use, registers
 * it with Qt and remembers the id. Those registrations end in RowsChanged() or the destructor.
 */
#include "platform/interface/internal/OutlineAccessible.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "platform/interface/internal/AccessibleEvents.h"
#include "platform/interface/internal/OutlineView.h"

namespace kit_internal {
namespace {

// One row of the tree, named by its row position; it reads the view's rows each time it is asked,
// so it always tells what that position holds now.
class OutlineRowAccessible : public QAccessibleInterface {
  public:
    OutlineRowAccessible(OutlineView* view, int32 row) : view_(view), row_(row) {}

    int32 Row() const { return row_; }

    // A row that exists but is not shown stays valid; rect() is then empty and state() reports it
    // invisible.
    bool isValid() const override { return view_ != nullptr && row_ < view_->Rows().Count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        // With no QObject behind a row, Qt cannot work out its window, so the view's is given. The
        // handle is null until the window has a native one.
        return view_ != nullptr ? view_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return view_ != nullptr ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid() || (kind != QAccessible::Name && kind != QAccessible::Value))
            return {};
        return kind == QAccessible::Name ? view_->SpokenRow(row_) : QString();
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const int32 shown = view_->Rows().ShownOfRow(row_);
        if (shown < 0)
            return {};
        const QRect local = view_->ShownRowRect(shown);
        return QRect(view_->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const OutlineRows& rows = view_->Rows();
        state.selectable = true;
        state.focusable = true;
        state.selected = rows.IsSelected(row_);
        // The current row stays active when the view loses focus; focused needs both.
        state.active = rows.Current() == row_;
        state.focused = state.active && view_->hasFocus();
        const int32 shown = rows.ShownOfRow(row_);
        const QRect area = view_->viewport()->rect();
        state.invisible = shown < 0;
        // Invisible means not among the shown rows, while offscreen also covers rows scrolled out
        // of view: in a viewport 400 pixels high, a row starting at y 400 is offscreen but not
        // invisible. The test for a negative index comes first, so ShownRowRect() is never asked
        // about a row without a place.
        state.offscreen = shown < 0 || !area.intersects(view_->ShownRowRect(shown));
        if (rows.HasChildren(row_)) {
            state.expandable = true;
            state.expanded = rows.Expanded(row_);
            state.collapsed = !state.expanded;
        }
        return state;
    }

  private:
    QPointer<OutlineView> view_;
    const int32 row_;
};

QAccessibleInterface* OutlineFactory(const QString&, QObject* object)
{
    if (auto* view = dynamic_cast<OutlineView*>(object))
        return new OutlineAccessible(view);
    return nullptr;
}

}  // namespace

OutlineAccessible::OutlineAccessible(OutlineView* view) : QAccessibleWidget(view, QAccessible::Tree)
{
}

OutlineAccessible::~OutlineAccessible()
{
    // Qt's registry owns the row interfaces, so deleting by id frees them too; otherwise they
    // would outlive the tree.
    for (const auto& [row, id] : items_)
        QAccessible::deleteAccessibleInterface(id);
}

void OutlineAccessible::Install()
{
    static const bool installed = [] {
        QAccessible::installFactory(OutlineFactory);
        return true;
    }();
    (void)installed;
}

OutlineAccessible* OutlineAccessible::Of(OutlineView* view)
{
    if (!AccessibilityListening())
        return nullptr;
    // The cast gives null if Qt answers with another class's interface, as it does when Install()
    // has not run.
    return dynamic_cast<OutlineAccessible*>(QAccessible::queryAccessibleInterface(view));
}

OutlineView* OutlineAccessible::View() const
{
    return static_cast<OutlineView*>(widget());
}

int OutlineAccessible::childCount() const
{
    return View()->Rows().ShownCount();
}

QAccessibleInterface* OutlineAccessible::child(int index) const
{
    // If row 0 is collapsed over rows 1 and 2, row 3 is shown second: child(1) returns the item
    // for row 3, and indexOfChild() maps that item back to 1.
    return RowItem(View()->Rows().RowOfShown(index));
}

int OutlineAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* item = dynamic_cast<const OutlineRowAccessible*>(child);
    return item != nullptr ? View()->Rows().ShownOfRow(item->Row()) : -1;
}

QAccessibleInterface* OutlineAccessible::childAt(int x, int y) const
{
    OutlineView* view = View();
    return RowItem(view->RowAt(view->viewport()->mapFromGlobal(QPoint(x, y))));
}

QAccessibleInterface* OutlineAccessible::focusChild() const
{
    OutlineView* view = View();
    return view->hasFocus() ? RowItem(view->Rows().Current()) : nullptr;
}

QString OutlineAccessible::text(QAccessible::Text kind) const
{
    QString text = QAccessibleWidget::text(kind);
    // Unnamed, the list takes its window's title.
    if (kind == QAccessible::Name && text.isEmpty())
        text = View()->window()->windowTitle();
    return text;
}

QAccessible::State OutlineAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.multiSelectable = View()->MultipleSelection();
    return state;
}

QAccessibleInterface* OutlineAccessible::RowItem(int32 row) const
{
    if (row < 0 || row >= View()->Rows().Count())
        return nullptr;
    auto found = items_.find(row);
    // Ids are cached instead of pointers because the registry owns the interfaces and finds them
    // by id.
    if (found != items_.end())
        return QAccessible::accessibleInterface(found->second);
    auto* item = new OutlineRowAccessible(View(), row);  // owned by Qt's registry from here on
    items_.emplace(row, QAccessible::registerAccessibleInterface(item));
    return item;
}

void OutlineAccessible::RowsChanged()
{
    const int32 count = View()->Rows().Count();
    // Only the tail is dropped, since items stand for positions and not for particular rows. Going
    // from 10 rows to 7 deletes items 7, 8 and 9, whichever rows were removed. The view's rows
    // must already have their new count when this runs.
    for (auto it = items_.lower_bound(count); it != items_.end();) {
        QAccessible::deleteAccessibleInterface(it->second);
        it = items_.erase(it);
    }
}

void OutlineAccessible::Send(QAccessibleInterface* item, QAccessible::Event kind) const
{
    if (item == nullptr)
        return;
    QAccessibleEvent event(item, kind);
    SendAccessibleEvent(event);
}

void OutlineAccessible::CurrentChanged()
{
    QAccessibleInterface* item = RowItem(View()->Rows().Current());
    Send(item, QAccessible::Selection);
    // Focus is announced only while the view has it, so a selection made by the program does not
    // pull a screen reader away from another widget.
    if (View()->hasFocus())
        Send(item, QAccessible::Focus);
}

void OutlineAccessible::ExpandedChanged(int32 row)
{
    QAccessibleInterface* item = RowItem(row);
    if (item == nullptr)
        return;
    // The event carries which flags changed, not their new values, so both are set whether the row
    // opened or closed; a listener reads the outcome from the row's state().
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(item, changed);
    SendAccessibleEvent(event);
}

}  // namespace kit_internal
