#pragma once
// The widget of an outline list: a scroll area that paints only the rows on screen. Every row
// has the same height, so the row under a point, the rows in view and the scroll range are
// arithmetic on the shown positions (OutlineRows); nothing is laid out per row, and a million
// rows cost no more time to show than ten. GUI thread only.
//
// It behaves as a tree view does: a click selects (Ctrl toggles, Shift extends, in a list that
// allows several; a right click selects its row alone), a click on the disclosure control left
// of a row that has rows under it collapses or expands it, a double-click or Enter on the
// selected row invokes it; the arrow keys, Home, End, Page Up and Page Down move the selection,
// Left collapses (or goes to the parent row), Right expands (or goes to the first child). What the
// user does is reported through the handlers, by row position, after the view has already shown it.

#include <QAbstractScrollArea>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/interface/RowSpeech.h"
#include "platform/interface/internal/OutlineRowPainter.h"
#include "platform/interface/internal/OutlineRows.h"

namespace kit_internal {

class OutlineView : public QAbstractScrollArea {
  public:
    OutlineView(QWidget* parent, bool multiple_selection);

    OutlineRows& Rows() { return rows_; }
    const OutlineRows& Rows() const { return rows_; }
    // To be called after the rows changed other than through the user: updates the scroll
    // range and repaints.
    void RowsChanged();

    // Handlers for what the user did (row positions).
    void SetSelectionHandler(std::function<void()> handler) { on_selection_ = std::move(handler); }
    void SetExpandHandler(std::function<void(int32 row, bool expanded)> handler)
    {
        on_expand_ = std::move(handler);
    }
    void SetInvokeHandler(std::function<void(int32 row)> handler)
    {
        on_invoke_ = std::move(handler);
    }

    // Geometry, in viewport coordinates: the height of every row, the rectangle of the row at a
    // shown position, the disclosure control's rectangle of a row, and scrolling a row into view.
    int RowHeight() const { return row_height_; }
    QRect ShownRowRect(int32 shown) const;
    QRect DisclosureRect(int32 shown) const;
    void ScrollToShown(int32 shown);
    // The row position under a viewport point; -1 for none.
    int32 RowAt(const QPoint& at) const;

    // Rows without a mark that start with `prefix` draw it quieter (a search's start folder).
    void SetQuietPrefix(std::string prefix);
    // Check marks (BOutlineListView::SetCheckMarks): a box before each row's text, toggled by a
    // click on it and by Space on the selected rows; the view shows the change at once and
    // reports it (the rows, the new state) through the check handler.
    void SetCheckMarks(bool shown);
    bool CheckMarksShown() const { return check_marks_; }
    void SetCheckHandler(std::function<void(const std::vector<int32>& rows, bool checked)> handler)
    {
        on_check_ = std::move(handler);
    }
    // The box of the row at a shown position (empty while the marks are hidden).
    QRect CheckBoxRect(int32 shown) const;
    // What checked marked rows preview in place of their marks; null for none.
    void SetRowRewrite(std::shared_ptr<const RowRewrite> rewrite);
    // What the row at a shown position shows now, at the view's width.
    std::vector<RowRun> ShownRowLayout(int32 shown) const;
    // How rows read aloud (BOutlineListView::SetRowSpeech); null: their texts.
    void SetRowSpeech(std::shared_ptr<const RowSpeech> speech) { speech_ = std::move(speech); }
    // The name assistive tools give the row at row position `row`.
    QString SpokenRow(int32 row) const;
    bool MultipleSelection() const { return multiple_; }
    // To be called after the program changed the current row: assistive tools follow it.
    void CurrentChanged();
    // Opens the context menu at the current row, as Shift+F10 and the Menu key do: the view's
    // customContextMenuRequested, at a point in the viewport (its top left when no row is current).
    void RequestContextMenuAtCurrent();

  protected:
    bool viewportEvent(QEvent* event) override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    void UpdateMetrics();
    void UpdateScrollRange();
    int TextLeft(int level) const { return (level + 1) * indentation_; }
    // Toggles the row at `row` as the user asked.
    void UserSetExpanded(int32 row, bool expanded);
    // Makes `row` current and selects it alone (or extends or toggles, per `modifiers`).
    void UserSelect(int32 row, Qt::KeyboardModifiers modifiers);
    void PaintDisclosure(QPainter& painter, const QRect& rect, bool expanded) const;
    void PaintCheckBox(QPainter& painter, const QRect& rect, bool checked) const;
    // What the painter is given for the row at a shown position.
    OutlineRowPaint PaintOf(int32 shown, int32 row) const;
    // Checks or unchecks `rows` as the user asked.
    void UserSetChecked(const std::vector<int32>& rows, bool checked);

    OutlineRows rows_;
    OutlineRowPainter painter_;
    std::string quiet_prefix_;
    const bool multiple_;
    int row_height_ = 18;
    int indentation_ = 20;
    std::function<void()> on_selection_;
    std::function<void(int32, bool)> on_expand_;
    std::function<void(int32)> on_invoke_;
    std::function<void(const std::vector<int32>&, bool)> on_check_;
    bool check_marks_ = false;
    std::shared_ptr<const RowRewrite> rewrite_;
    std::shared_ptr<const RowSpeech> speech_;
};

}  // namespace kit_internal
