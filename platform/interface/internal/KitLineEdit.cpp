/*
 * Runs QLineEdit's own key handling first, then accepts Return and keypad Enter so neither
 * propagates to the parent widget.
 */
#include "platform/interface/internal/KitLineEdit.h"

#include <QKeyEvent>

namespace kit_internal {

KitLineEdit::KitLineEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent) {}

void KitLineEdit::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}

}  // namespace kit_internal
