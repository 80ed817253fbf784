#pragma once
// Text that stays readable on what it is drawn on: the contrast of two colours as WCAG 2 measures
// it, and a text colour moved just far enough towards black or white to reach a given contrast.
// Pure functions; any thread.

#include <QColor>

namespace kit_internal {

// WCAG's least contrast for body text.
constexpr double kReadableContrast = 4.5;

// (L1 + 0.05) / (L2 + 0.05) of the colours' relative luminances, the lighter one first: from 1
// (the same) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

// `wanted` itself when it reaches `least` on `background`; otherwise `wanted` mixed with black or
// white (whichever reads better on `background`) by the smallest share that reaches it, or that
// extreme itself when nothing less does.
QColor ReadableOn(const QColor& wanted, const QColor& background, double least = kReadableContrast);

}  // namespace kit_internal
