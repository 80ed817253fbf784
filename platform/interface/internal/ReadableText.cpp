#include "platform/interface/internal/ReadableText.h"

namespace kit_internal {
namespace {

// Kept clear of the bound, so rounding in a colour's channels cannot take text below it.
constexpr double kDisabledContrast = kReadableContrast + 0.2;

}  // namespace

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
