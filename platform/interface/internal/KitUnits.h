#pragma once
// The kit's one unit scale and one font. Frames are in units; a widget is kScale pixels per
// unit. Rect edges are inclusive, so a rect from 0 to 386 covers 387 units.

#include <QFont>
#include <QRect>
#include <string>

#include "platform/interface/BRect.h"

namespace kit_internal {

constexpr double kScale = 1.5;
constexpr int kFontPixelSize = 13;
constexpr const char* kFontFamily = "DejaVu Sans";
constexpr const char* kFixedFontFamily = "DejaVu Sans Mono";

// Pixels of a unit coordinate (rounded), and back.
int ToPixels(double units);
double ToUnits(int pixels);
// The pixel rect covering a unit rect (edges inclusive), and the unit rect whose pixels those are.
QRect ToPixelRect(const BRect& frame);
BRect ToUnitRect(const QRect& pixels);

// The kit font (also the QApplication font), and its fixed-pitch companion at the same size.
QFont KitFont();
QFont KitFixedFont();
// The width of `text` at the kit font, in units. Callable from any thread once the GUI exists;
// before that an estimate.
float TextWidthUnits(const std::string& text);
// The height of a line of text at the kit font, in units.
float LineHeightUnits();

}  // namespace kit_internal
