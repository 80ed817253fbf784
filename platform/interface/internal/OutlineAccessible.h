#pragma once
// What assistive tools (screen readers) see of an OutlineView: a tree whose children are the
// shown rows, each a tree item with the name its list's RowSpeech gives it (or its text), its
// selected, focused, expandable and expanded states and its place on screen. The view tells it
// when its rows, its current row or a row's expansion change; it then lets go of rows that are
// gone and sends the events that move a screen reader along with the selection. GUI thread only.
//
// Row items are made when a tool first asks for them and kept (by row position) until the row
// goes, so a million rows cost nothing until a tool walks them.

#include <QAccessibleWidget>
#include <map>

#include "platform/support/SupportDefs.h"

namespace kit_internal {

class OutlineView;

class OutlineAccessible : public QAccessibleWidget {
  public:
    explicit OutlineAccessible(OutlineView* view);
    ~OutlineAccessible() override;

    // Makes every OutlineView get one of these from Qt's accessibility (once per process).
    static void Install();
    // The view's interface while anyone listens (AccessibleEvents.h); null otherwise.
    static OutlineAccessible* Of(OutlineView* view);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;

    // The item of the row at row position `row`; null when there is no such row.
    QAccessibleInterface* RowItem(int32 row) const;
    // Lets go of the items of rows that are no longer there.
    void RowsChanged();
    // The current row became current (selected by the user or the program).
    void CurrentChanged();
    // The row at `row` was expanded or collapsed.
    void ExpandedChanged(int32 row);

  private:
    OutlineView* View() const;
    void Send(QAccessibleInterface* item, QAccessible::Event kind) const;

    mutable std::map<int32, QAccessible::Id> items_;  // by row position
};

}  // namespace kit_internal
