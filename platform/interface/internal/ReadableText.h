#pragma once
// Text that reads on a colour the kit fills a widget with, whatever the desktop's palette: the
// kit's view colours stay as the program sets them, so the text on them cannot keep the
// desktop's colour (light text on a dark theme would vanish on a light view). GUI thread; pure.

#include <QColor>
#include <QPalette>

namespace kit_internal {

// WCAG 2's relative luminance (0 black to 1 white) and contrast ratio (1 to 21).
double RelativeLuminance(const QColor& color);
double ContrastRatio(const QColor& a, const QColor& b);

// The least contrast the kit gives any text against what it is drawn on, disabled text included.
constexpr double kMinTextContrast = 4.5;

// Sets `role` (text drawn on `background`) in every colour group of `palette`: black or white,
// whichever reads better, and for disabled text the grey nearest to `background` that still
// gives kMinTextContrast.
void SetReadableText(QPalette* palette, QPalette::ColorRole role, const QColor& background);

}  // namespace kit_internal
