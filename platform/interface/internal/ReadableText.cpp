#include "platform/interface/internal/ReadableText.h"

#include <cmath>

namespace kit_internal {
namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Kept clear of the bound, so rounding in a colour's channels cannot take text below it.
constexpr double kDisabledContrast = kMinTextContrast + 0.2;

}  // namespace

double RelativeLuminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void SetReadableText(QPalette* palette, QPalette::ColorRole role, const QColor& background)
{
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    const bool dark_text = ContrastRatio(black, background) >= ContrastRatio(white, background);
    const QColor text = dark_text ? black : white;
    // From the text's own end of the grey scale towards the background, the last grey that
    // still reads.
    QColor disabled = text;
    for (int step = 1; step < 256; ++step) {
        const int level = dark_text ? step : 255 - step;
        const QColor grey(level, level, level);
        if (ContrastRatio(grey, background) < kDisabledContrast)
            break;
        disabled = grey;
    }
    palette->setColor(QPalette::Active, role, text);
    palette->setColor(QPalette::Inactive, role, text);
    palette->setColor(QPalette::Disabled, role, disabled);
}

}  // namespace kit_internal
