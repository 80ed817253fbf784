#pragma once
// Kit shortcut keys (a character or B_ENTER/B_ESCAPE/B_TAB, with the kit's modifier bits) as Qt
// key sequences. GUI thread.

#include <QKeySequence>

#include "platform/support/SupportDefs.h"

namespace kit_internal {

QKeySequence KitKeySequence(uint32 key, uint32 modifiers);

}  // namespace kit_internal
