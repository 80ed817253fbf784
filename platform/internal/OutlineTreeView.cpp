/*
 * Times each relayout of the rows and turns Enter or Return on a selected current row into a call
 * of the invoke handler; a handler that was not set is skipped.
 */
#include "platform/internal/OutlineTreeView.h"

#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QKeyEvent>

namespace kit_internal {

OutlineTreeView::OutlineTreeView(QWidget* parent) : QTreeView(parent) {}

void OutlineTreeView::doItemsLayout()
{
    QElapsedTimer clock;
    clock.start();
    QTreeView::doItemsLayout();
    if (on_layout_)
        on_layout_(static_cast<double>(clock.nsecsElapsed()) / 1e6);
}

void OutlineTreeView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QModelIndex current = currentIndex();
        // If one of these fails, the key goes on to QTreeView's own handling below.
        if (current.isValid() && selectionModel()->isSelected(current) && on_invoke_) {
            on_invoke_(current);
            event->accept();
            return;
        }
    }
    QTreeView::keyPressEvent(event);
}

}  // namespace kit_internal
