// Where a window goes to lie wholly on its screen, as data.
#include <gtest/gtest.h>

#include <QMargins>
#include <QRect>

#include "platform/interface/internal/WindowMirror.h"

namespace {

TEST(WindowPlacementTest, MovesAWindowOnScreenNoFurtherThanItTakes)
{
    const QRect screen(0, 0, 1066, 666);
    const QMargins frame(4, 24, 4, 4);
    const struct {
        QRect content;
        bool resizable;
        QRect placed;
    } cases[] = {
        {QRect(600, 150, 600, 450), true, QRect(462, 150, 600, 450)},  // past the right edge
        {QRect(30, 345, 465, 285), false, QRect(30, 345, 465, 285)},   // inside: unchanged
        {QRect(30, 500, 465, 285), false, QRect(30, 377, 465, 285)},   // past the bottom
        {QRect(-50, -10, 300, 200), true, QRect(4, 24, 300, 200)},     // above and left
        {QRect(100, 100, 2000, 900), true, QRect(4, 24, 1058, 638)},   // larger: shrunk
        {QRect(100, 100, 2000, 900), false, QRect(4, 24, 2000, 900)},  // larger, fixed: top left
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kit_internal::FitOnScreen(c.content, frame, screen, c.resizable), c.placed)
            << c.content.x() << "," << c.content.y() << " " << c.content.width() << "x"
            << c.content.height();
    }
}

}  // namespace
