/*
 * Builds a one-chord QKeySequence: the switch picks the Qt key, then the modifier masks are
 * translated and joined to it. Key 0 means no shortcut and gives an empty sequence whatever the
 * modifiers are.
 */
#include "platform/interface/internal/KitKeys.h"

#include "platform/interface/InterfaceDefs.h"

namespace kit_internal {

QKeySequence KitKeySequence(uint32 key, uint32 modifiers)
{
    int qt_key = 0;
    switch (key) {
    case 0:
        return QKeySequence();
    case B_ENTER:
        qt_key = Qt::Key_Return;
        break;
    case B_ESCAPE:
        qt_key = Qt::Key_Escape;
        break;
    case B_TAB:
        qt_key = Qt::Key_Tab;
        break;
    default:
        // Qt's keys for printable ASCII are the upper-case characters themselves.
        qt_key =
            (key >= 'a' && key <= 'z') ? static_cast<int>(key - 'a' + 'A') : static_cast<int>(key);
        break;
    }
    Qt::KeyboardModifiers qt_modifiers;
    if ((modifiers & B_SHIFT_KEY) != 0)
        qt_modifiers |= Qt::ShiftModifier;
    // Two kit modifiers share Qt's Control, so 's' with B_COMMAND_KEY, B_CONTROL_KEY or both gives
    // Ctrl+S.
    if ((modifiers & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0)
        qt_modifiers |= Qt::ControlModifier;
    if ((modifiers & B_OPTION_KEY) != 0)
        qt_modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(qt_modifiers, static_cast<Qt::Key>(qt_key)));
}

}  // namespace kit_internal
