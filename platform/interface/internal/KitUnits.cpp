/*
 * Converts between kit units and pixels and measures text with the kit font. Rect conversion works
 * on edges, not sizes, and the text measures fall back to fixed ratios while no application object
 * exists.
 */
#include "platform/interface/internal/KitUnits.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <cmath>

namespace kit_internal {

int ToPixels(double units)
{
    return static_cast<int>(std::lround(units * kScale));
}

double ToUnits(int pixels)
{
    return pixels / kScale;
}

QRect ToPixelRect(const BRect& frame)
{
    // Both edges inclusive: the rect covers right - left + 1 units.
    const int left = ToPixels(frame.left);
    const int top = ToPixels(frame.top);
    // The exclusive edge is rounded, not the width, so touching rects share a pixel edge: 0 to 2
    // ends at ToPixels(3) = 5, where 3 to 5 starts.
    const int right = ToPixels(frame.right + 1.0);
    const int bottom = ToPixels(frame.bottom + 1.0);
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

BRect ToUnitRect(const QRect& pixels)
{
    // Rounding to whole units undoes the pixel rounding: right 386 gives edge 581, 581 / 1.5
    // rounds to 387, and less 1 is 386 again.
    auto units = [](int px) { return static_cast<float>(std::round(px / kScale)); };
    return BRect(units(pixels.x()), units(pixels.y()), units(pixels.x() + pixels.width()) - 1.0f,
                 units(pixels.y() + pixels.height()) - 1.0f);
}

QFont KitFont()
{
    QFont font(QString::fromLatin1(kFontFamily));
    font.setPixelSize(kFontPixelSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont KitFixedFont()
{
    QFont font(QString::fromLatin1(kFixedFontFamily));
    font.setPixelSize(kFontPixelSize);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

float TextWidthUnits(const std::string& text)
{
    // About 5.4 units per byte, so a multi-byte UTF-8 character counts more than once.
    if (QGuiApplication::instance() == nullptr)
        return static_cast<float>(text.size() * 0.62 * kFontPixelSize / kScale);
    QFontMetricsF metrics(KitFont());
    return static_cast<float>(metrics.horizontalAdvance(QString::fromStdString(text)) / kScale);
}

float LineHeightUnits()
{
    if (QGuiApplication::instance() == nullptr)
        return static_cast<float>(1.2 * kFontPixelSize / kScale);
    QFontMetricsF metrics(KitFont());
    return static_cast<float>(metrics.height() / kScale);
}

}  // namespace kit_internal
