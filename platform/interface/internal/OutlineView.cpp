/*
 * Shows an outline as a scrolled list of rows of one height and turns mouse and keyboard input
 * into changes of expansion, selection and check state. The event handlers find a row and hand it
 * to UserSetExpanded, UserSelect or UserSetChecked, which change rows_ first and run the owner's
 * callback, where one is set, at the end. Two kinds of index are in use: row positions count every
 * row, while shown positions leave out rows under a collapsed one. Pixel geometry is worked out
 * from shown positions and the scroll bar's value, so a row position has to go through
 * rows_.ShownOfRow() before it can be placed on screen.
 */
#include "platform/interface/internal/OutlineView.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

#include "platform/interface/internal/OutlineAccessible.h"

namespace kit_internal {

OutlineView::OutlineView(QWidget* parent, bool multiple_selection)
    : QAbstractScrollArea(parent), multiple_(multiple_selection)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    // The viewport fills itself with the base colour, so paintEvent needs to fill only selected
    // rows.
    viewport()->setAutoFillBackground(true);
    OutlineAccessible::Install();
    UpdateMetrics();
}

void OutlineView::UpdateMetrics()
{
    const QFontMetrics metrics(font());
    // Never below 1, because RowAt, paintEvent and keyPressEvent divide by the row height.
    row_height_ = std::max(1, metrics.height() + 2);
    // A row height of 17 gives an indentation of 20, one of 26 gives 26, so the disclosure column
    // is at least as wide as a row is high.
    indentation_ = std::max(row_height_, 20);
    UpdateScrollRange();
}

void OutlineView::UpdateScrollRange()
{
    // Counted in 64 bits, since the product can pass what an int holds: 150 million rows of 20
    // pixels make 3,000,000,000.
    const int64 content = static_cast<int64>(rows_.ShownCount()) * row_height_;
    const int page = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    // The bar's value is a pixel offset into the content. Rows that all fit in the page give a
    // negative difference, which becomes a range of 0.
    bar->setRange(0, static_cast<int>(std::clamp<int64>(content - page, 0, INT32_MAX)));
    bar->setPageStep(std::max(1, page));
    bar->setSingleStep(row_height_);
}

// To be called after rows_ changes which rows are shown. The range is set first, because that can
// pull the scroll bar's value back, and painting reads that value.
void OutlineView::RowsChanged()
{
    UpdateScrollRange();
    viewport()->update();
    if (OutlineAccessible* accessible = OutlineAccessible::Of(this))
        accessible->RowsChanged();
}

void OutlineView::CurrentChanged()
{
    if (OutlineAccessible* accessible = OutlineAccessible::Of(this))
        accessible->CurrentChanged();
}

// `row` must be a valid position, as rows_.Text() does not check it. Without a speech object the
// row's own text is returned unchanged.
QString OutlineView::SpokenRow(int32 row) const
{
    const RowText* text = rows_.Text(row);
    if (text == nullptr)
        return {};
    if (speech_ == nullptr)
        return QString::fromUtf8(text->Text(), static_cast<qsizetype>(text->length));
    // Parent() gives -1 for a top-level row, and Speak() then gets null in place of the parent's
    // text.
    const int32 parent = rows_.Parent(row);
    return QString::fromStdString(
        speech_->Speak(*text, parent >= 0 ? rows_.Text(parent) : nullptr));
}

void OutlineView::RequestContextMenuAtCurrent()
{
    const int32 shown = rows_.ShownOfRow(rows_.Current());
    // The viewport's corner serves when there is no current row or it is hidden, both of which
    // ShownOfRow() reports as -1.
    QPoint at(0, 0);
    if (shown >= 0) {
        // Scrolling comes before the rectangle is asked for, because ShownRowRect() depends on the
        // scroll bar's value. The point's x is held to half the width, so a deeply indented row
        // still gets a point inside the viewport.
        ScrollToShown(shown);
        const QRect rect = ShownRowRect(shown);
        // Where the row's text begins, halfway down the row.
        at = QPoint(std::min(TextLeft(rows_.Level(rows_.Current())), rect.width() / 2),
                    rect.center().y());
    }
    Q_EMIT customContextMenuRequested(at);
}

void OutlineView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Gaining focus moves no row, but the accessible object, if there is one, is told of the
    // current row again.
    CurrentChanged();
}

void OutlineView::contextMenuEvent(QContextMenuEvent* event)
{
    // From the keyboard, the menu opens at the current row, not where the pointer happens to be.
    if (event->reason() == QContextMenuEvent::Keyboard &&
        contextMenuPolicy() == Qt::CustomContextMenu) {
        RequestContextMenuAtCurrent();
        event->accept();
        return;
    }
    QAbstractScrollArea::contextMenuEvent(event);
}

QRect OutlineView::ShownRowRect(int32 shown) const
{
    // Shown position 10 with rows of 20 pixels and a scroll value of 50 has its top at 150. Rows
    // scrolled off above get a negative top.
    const int top =
        static_cast<int>(static_cast<int64>(shown) * row_height_ - verticalScrollBar()->value());
    return QRect(0, top, viewport()->width(), row_height_);
}

// The column one indentation wide just left of the row's text. It is returned for rows without
// children too, so callers test HasChildren() themselves.
QRect OutlineView::DisclosureRect(int32 shown) const
{
    const int32 row = rows_.RowOfShown(shown);
    if (row < 0)
        return QRect();
    const QRect line = ShownRowRect(shown);
    return QRect(TextLeft(rows_.Level(row)) - indentation_, line.top(), indentation_,
                 line.height());
}

void OutlineView::ScrollToShown(int32 shown)
{
    if (shown < 0)
        return;
    QScrollBar* bar = verticalScrollBar();
    // Scrolls by the least that brings the whole row in. With a page of 100, rows of 20 and a
    // value of 0, position 7 spans 140 to 160, so the value becomes 60.
    const int64 top = static_cast<int64>(shown) * row_height_;
    const int page = viewport()->height();
    if (top < bar->value())
        bar->setValue(static_cast<int>(top));
    else if (top + row_height_ > bar->value() + page)
        bar->setValue(static_cast<int>(std::min<int64>(top + row_height_ - page, INT32_MAX)));
}

int32 OutlineView::RowAt(const QPoint& at) const
{
    // Tested before the division, which rounds toward zero and would put a point just above the
    // viewport into the first row.
    if (at.y() < 0)
        return -1;
    // The horizontal position plays no part, so a point beside the text still finds the row. The
    // bound is checked in 64 bits before the value is narrowed.
    const int64 shown = (static_cast<int64>(at.y()) + verticalScrollBar()->value()) / row_height_;
    return shown < rows_.ShownCount() ? rows_.RowOfShown(static_cast<int32>(shown)) : -1;
}

void OutlineView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setFont(font());
    const QRect area = event->rect();
    const int offset = verticalScrollBar()->value();
    const int32 first = static_cast<int32>((static_cast<int64>(area.top()) + offset) / row_height_);
    const int32 last =
        static_cast<int32>((static_cast<int64>(area.bottom()) + offset) / row_height_);
    const int32 shown_count = rows_.ShownCount();
    const int32 first_row = rows_.RowOfShown(first);
    if (first_row < 0)
        return;
    // Shown rows follow one another; a collapsed row's subtree is skipped in one step.
    int32 row = first_row;
    for (int32 shown = first; shown <= last && shown < shown_count && row < rows_.Count();
         ++shown) {
        const bool selected = rows_.IsSelected(row);
        const bool expanded = rows_.Expanded(row);
        const QRect rect = ShownRowRect(shown);
        // The fill comes before the arrow, the box and the text, which are drawn over it.
        if (selected)
            painter.fillRect(rect,
                             palette().color(hasFocus() ? QPalette::Active : QPalette::Inactive,
                                             QPalette::Highlight));
        if (rows_.HasChildren(row))
            PaintDisclosure(painter, DisclosureRect(shown), expanded);
        if (check_marks_)
            PaintCheckBox(painter, CheckBoxRect(shown), rows_.IsChecked(row));
        painter_.Paint(painter, palette(), PaintOf(shown, row));
        // A collapsed row without children also lands on row + 1, as its subtree ends there.
        row = expanded ? row + 1 : rows_.SubtreeEnd(row);
    }
}

void OutlineView::SetQuietPrefix(std::string prefix)
{
    quiet_prefix_ = std::move(prefix);
    viewport()->update();
}

std::vector<RowRun> OutlineView::ShownRowLayout(int32 shown) const
{
    const int32 row = rows_.RowOfShown(shown);
    if (row < 0 || shown >= rows_.ShownCount())
        return {};
    // Uses the same font and the same PaintOf() result as paintEvent, so the runs match what is
    // drawn at the present width.
    return OutlineRowPainter::Layout(font(), PaintOf(shown, row));
}

bool OutlineView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // The row's whole text, for a row the width cuts short.
        const auto* help = static_cast<QHelpEvent*>(event);
        const int32 row = RowAt(help->pos());
        // Off the rows the tip is empty, which hides a tooltip left from the row the pointer was
        // on before.
        const QString tip = row >= 0 ? RowToolTip(rows_.Text(row)) : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// The result borrows from the view: its prefix is a string_view and its rewrite a plain pointer,
// so it is meant for use at once, before either setter replaces them.
OutlineRowPaint OutlineView::PaintOf(int32 shown, int32 row) const
{
    const QRect rect = ShownRowRect(shown);
    const uint16 level = rows_.Level(row);
    // The text moves right by the width that CheckBoxRect() takes. At deep levels the left edge
    // can pass the viewport's, and the width is then held at 0.
    const int left = TextLeft(level) + (check_marks_ ? row_height_ : 0);
    OutlineRowPaint paint{rows_.Text(row), level, rows_.IsSelected(row),
                          QRect(left, rect.top(), std::max(0, rect.width() - left), rect.height()),
                          quiet_prefix_};
    // Without check marks the defaults stay: no row is greyed and no preview is drawn, whatever
    // rows_ and rewrite_ hold.
    if (check_marks_) {
        paint.unchecked = !rows_.IsChecked(row);
        paint.rewrite = rewrite_.get();
    }
    return paint;
}

QRect OutlineView::CheckBoxRect(int32 shown) const
{
    const int32 row = rows_.RowOfShown(shown);
    // The empty rectangle contains no point, so the mouse handlers can test it without asking
    // whether check marks are on.
    if (!check_marks_ || row < 0)
        return QRect();
    const QRect line = ShownRowRect(shown);
    return QRect(TextLeft(rows_.Level(row)), line.top(), row_height_, line.height());
}

void OutlineView::SetCheckMarks(bool shown)
{
    check_marks_ = shown;
    // Check marks change where the text starts but not the row height, so the scroll range stands
    // and a repaint is enough.
    viewport()->update();
}

void OutlineView::SetRowRewrite(std::shared_ptr<const RowRewrite> rewrite)
{
    rewrite_ = std::move(rewrite);
    viewport()->update();
}

void OutlineView::UserSetChecked(const std::vector<int32>& rows, bool checked)
{
    // keyPressEvent passes the selection list of rows_ itself by reference. SetChecked() touches
    // only the unchecked rows, so that list does not change under the loop.
    for (int32 row : rows)
        rows_.SetChecked(row, checked);
    viewport()->update();
    // The callback gets the whole list, including rows that already had this state.
    if (on_check_)
        on_check_(rows, checked);
}

void OutlineView::PaintCheckBox(QPainter& painter, const QRect& rect, bool checked) const
{
    // Rows of 20 pixels get a box of 12, and the box does not shrink below 8.
    const int size = std::max(8, row_height_ - 8);
    const QRect box(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    // The saved state keeps the pen, brush and antialiasing set here from carrying over into the
    // row's text, which the same painter draws next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(palette().color(QPalette::Text));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRect(box);
    if (checked) {
        QPen tick(palette().color(QPalette::Text), 2);
        painter.setPen(tick);
        painter.drawPolyline(QPolygon() << QPoint(box.left() + 2, box.center().y())
                                        << QPoint(box.center().x() - 1, box.bottom() - 2)
                                        << QPoint(box.right() - 2, box.top() + 2));
    }
    painter.restore();
}

void OutlineView::PaintDisclosure(QPainter& painter, const QRect& rect, bool expanded) const
{
    const QPoint centre = rect.center();
    // With rows of 20 pixels the size is 5: the expanded arrow points down, 10 wide, from 2 above
    // the centre to 3 below. The collapsed one is its counterpart pointing right.
    const int size = std::max(3, row_height_ / 4);
    QPolygon arrow;
    if (expanded)
        arrow << QPoint(centre.x() - size, centre.y() - size / 2)
              << QPoint(centre.x() + size, centre.y() - size / 2)
              << QPoint(centre.x(), centre.y() + size / 2 + 1);
    else
        arrow << QPoint(centre.x() - size / 2, centre.y() - size)
              << QPoint(centre.x() - size / 2, centre.y() + size)
              << QPoint(centre.x() + size / 2 + 1, centre.y());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Text));
    painter.drawPolygon(arrow);
    painter.restore();
}

void OutlineView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The viewport's height is the page, so both the range and the page step depend on it.
    UpdateScrollRange();
}

void OutlineView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Row height and indentation come from the font, and the scroll range from the row height.
        UpdateMetrics();
        viewport()->update();
    }
}

void OutlineView::scrollContentsBy(int, int)
{
    // Rows are placed from the scroll bar's value at paint time, so there is nothing to move and
    // the distances are not needed.
    viewport()->update();
}

void OutlineView::UserSetExpanded(int32 row, bool expanded)
{
    // Stops before any notification when nothing would change. A row without children cannot be
    // toggled by the user.
    if (row < 0 || !rows_.HasChildren(row) || rows_.Expanded(row) == expanded)
        return;
    bool selection_changed = false;
    if (!expanded) {
        // Rows that are no longer shown cannot stay selected, nor be current.
        const int32 end = rows_.SubtreeEnd(row);
        // Walks a copy, because Select() erases from the very list that Selected() refers to.
        for (int32 selected : std::vector<int32>(rows_.Selected())) {
            if (selected > row && selected < end) {
                rows_.Select(selected, false);
                selection_changed = true;
            }
        }
        // The collapsing row itself stays shown, so it can take over as current and keep its own
        // selection.
        if (rows_.Current() > row && rows_.Current() < end)
            rows_.SetCurrent(row);
    }
    rows_.SetExpanded(row, expanded);
    RowsChanged();
    if (OutlineAccessible* accessible = OutlineAccessible::Of(this))
        accessible->ExpandedChanged(row);
    // Callbacks come after the rows, scroll range and accessible object are settled, so the owner
    // sees the finished state; expansion is reported before selection.
    if (on_expand_)
        on_expand_(row, expanded);
    if (selection_changed && on_selection_)
        on_selection_();
}

void OutlineView::UserSelect(int32 row, Qt::KeyboardModifiers modifiers)
{
    if (row < 0)
        return;
    // The row that was current before this call anchors a Shift range. `row` becomes current
    // further down, so the next range starts from there.
    const int32 anchor = rows_.Current();
    // Ctrl is tested first and wins when Shift is held too. In a single-selection list both are
    // ignored.
    if (multiple_ && (modifiers & Qt::ControlModifier)) {
        rows_.Select(row, !rows_.IsSelected(row));
    } else if (multiple_ && (modifiers & Qt::ShiftModifier) && anchor >= 0) {
        rows_.ClearSelection();
        // The range runs over shown positions, so rows under a collapsed one are not selected. An
        // anchor at 6 and a row at 2 give 2 to 6; a hidden anchor counts as -1, and the range then
        // starts at the top.
        const int32 from = std::min(rows_.ShownOfRow(anchor), rows_.ShownOfRow(row));
        const int32 to = std::max(rows_.ShownOfRow(anchor), rows_.ShownOfRow(row));
        for (int32 shown = std::max(from, 0); shown <= to; ++shown)
            rows_.Select(rows_.RowOfShown(shown), true);
    } else {
        // The current row has to match as well: Ctrl can leave one row selected while another is
        // current, and then a plain click still has work to do.
        if (rows_.Selected().size() == 1 && rows_.Selected().front() == row &&
            rows_.Current() == row)
            return;  // nothing changes
        rows_.ClearSelection();
        rows_.Select(row, true);
    }
    rows_.SetCurrent(row);
    ScrollToShown(rows_.ShownOfRow(row));
    viewport()->update();
    CurrentChanged();
    if (on_selection_)
        on_selection_();
}

void OutlineView::mousePressEvent(QMouseEvent* event)
{
    // A right click selects its row too, so that a context menu acts on the row clicked.
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    const int32 row = RowAt(at);
    if (row < 0)
        return;
    const int32 shown = rows_.ShownOfRow(row);
    // The arrow and the box are tried before selection, so a click on either does not select the
    // row.
    if (event->button() == Qt::LeftButton && rows_.HasChildren(row) &&
        DisclosureRect(shown).contains(at)) {
        UserSetExpanded(row, !rows_.Expanded(row));
        return;
    }
    if (event->button() == Qt::LeftButton && CheckBoxRect(shown).contains(at)) {
        UserSetChecked({row}, !rows_.IsChecked(row));
        return;
    }
    // A right click drops its modifiers, so Ctrl cannot toggle the row off just as its menu is
    // asked for.
    UserSelect(row, event->button() == Qt::LeftButton ? event->modifiers() : Qt::NoModifier);
}

void OutlineView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const int32 row = RowAt(at);
    if (row < 0)
        return;
    // Qt delivers the second press of a double click here and not to mousePressEvent, so the
    // toggles are repeated; otherwise two quick clicks on the arrow would count as one.
    if (rows_.HasChildren(row) && DisclosureRect(rows_.ShownOfRow(row)).contains(at)) {
        UserSetExpanded(row, !rows_.Expanded(row));  // a second click on the control
        return;
    }
    if (CheckBoxRect(rows_.ShownOfRow(row)).contains(at)) {
        UserSetChecked({row}, !rows_.IsChecked(row));  // a second click on the box
        return;
    }
    // The first press has already been through UserSelect, so only the invocation is left.
    if (on_invoke_)
        on_invoke_(row);
}

void OutlineView::keyPressEvent(QKeyEvent* event)
{
    const int32 count = rows_.ShownCount();
    const int32 current = rows_.Current();
    const int32 shown = rows_.ShownOfRow(current);
    // One row less than fits, so that a row of the old page stays in sight: 200 pixels with rows
    // of 20 give 9. A very low viewport still moves by 1.
    const int32 page = std::max(1, viewport()->height() / row_height_ - 1);
    int32 target = -2;  // a shown position to move to; -2: none
    switch (event->key()) {
    case Qt::Key_F10:
        // The keypad flag is masked out, so only Shift on its own counts; other forms of F10 go to
        // the base class.
        if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier) {
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        RequestContextMenuAtCurrent();
        event->accept();
        return;
    case Qt::Key_Menu:
        RequestContextMenuAtCurrent();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The current row need not be selected, as a Ctrl click can deselect it, and Enter then
        // invokes nothing.
        if (current >= 0 && rows_.IsSelected(current) && on_invoke_)
            on_invoke_(current);
        event->accept();
        return;
    case Qt::Key_Space:
        if (!check_marks_ || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        // The selected rows take the opposite of the current row's state (or the first's).
        if (!rows_.Selected().empty()) {
            // With no current row, IsSelected(-1) is false and the first selected row leads. Mixed
            // states become uniform: if the lead is checked, the whole selection is unchecked.
            const int32 lead = rows_.IsSelected(current) ? current : rows_.Selected().front();
            UserSetChecked(rows_.Selected(), !rows_.IsChecked(lead));
        }
        event->accept();
        return;
    case Qt::Key_Up:
        // With no shown current row, Up enters the list at its last row and Down at its first.
        target = shown < 0 ? count - 1 : shown - 1;
        break;
    case Qt::Key_Down:
        target = shown < 0 ? 0 : shown + 1;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count - 1;
        break;
    case Qt::Key_PageUp:
        target = shown < 0 ? 0 : shown - page;
        break;
    case Qt::Key_PageDown:
        target = shown < 0 ? 0 : shown + page;
        break;
    case Qt::Key_Left:
        if (current < 0)
            break;
        // The first press collapses an open row; once it is collapsed, or for a row without
        // children, the key moves to the parent. A top-level row with nothing to collapse stays
        // put.
        if (rows_.HasChildren(current) && rows_.Expanded(current))
            UserSetExpanded(current, false);
        else if (rows_.Parent(current) >= 0)
            target = rows_.ShownOfRow(rows_.Parent(current));
        break;
    case Qt::Key_Right:
        if (current < 0 || !rows_.HasChildren(current))
            break;
        // The first press expands; on an expanded row the key moves to its first child, which is
        // the next shown row.
        if (!rows_.Expanded(current))
            UserSetExpanded(current, true);
        else
            target = shown + 1;
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // The clamp holds moves at the ends: Up on the first row gives -1, which becomes 0. Modifiers
    // are not passed on, so moving by key selects just the target row.
    if (target != -2 && count > 0)
        UserSelect(rows_.RowOfShown(std::clamp(target, 0, count - 1)), Qt::NoModifier);
    event->accept();
}

}  // namespace kit_internal
