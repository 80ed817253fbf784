#pragma once
// Text that reads on a colour the kit fills a widget with, whatever the desktop's palette: the
// kit's view colours stay as the program sets them, so the text on them cannot keep the
// desktop's colour (light text on a dark theme would vanish on a light view). GUI thread; pure.

#include <QColor>
#include <QPalette>

#include "platform/interface/internal/TextContrast.h"

namespace kit_internal {

// Sets `role` (text drawn on `background`) in every colour group of `palette`: black or white,
// whichever reads better (ContrastRatio), and for disabled text the grey nearest to `background`
// that still gives kReadableContrast, disabled text included.
void SetReadableText(QPalette* palette, QPalette::ColorRole role, const QColor& background);

}  // namespace kit_internal
