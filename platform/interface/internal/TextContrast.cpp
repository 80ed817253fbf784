#include "platform/interface/internal/TextContrast.h"

#include <algorithm>
#include <cmath>

namespace kit_internal {
namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

QColor mixed(const QColor& a, const QColor& b, double share_of_b)
{
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    auto channel = [&](double p, double q) {
        return static_cast<float>(p * (1 - share_of_b) + q * share_of_b);
    };
    return QColor::fromRgbF(channel(x.redF(), y.redF()), channel(x.greenF(), y.greenF()),
                            channel(x.blueF(), y.blueF()));
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& wanted, const QColor& background, double least)
{
    if (ContrastRatio(wanted, background) >= least)
        return wanted;
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    const QColor extreme =
        ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
    // Halve the interval of shares, keeping at its top a share that reaches `least` (the extreme
    // itself to begin with); a colour on the far side of the background may lose contrast before
    // it gains, so what is kept is always a share that was tried and found to reach it.
    double low = 0.0;
    double high = 1.0;
    for (int step = 0; step < 16; ++step) {
        const double middle = (low + high) / 2;
        if (ContrastRatio(mixed(wanted, extreme, middle), background) >= least)
            high = middle;
        else
            low = middle;
    }
    return mixed(wanted, extreme, high);
}

}  // namespace kit_internal
