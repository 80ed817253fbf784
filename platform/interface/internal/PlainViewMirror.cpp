/*
 * Fills a bare widget with a single colour: creation turns on background filling, and a colour
 * change rewrites the palette role that the filling paints with.
 */
#include "platform/interface/internal/PlainViewMirror.h"

#include <QPalette>

namespace kit_internal {

QWidget* PlainViewMirror::CreateWidget(QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setAutoFillBackground(true);
    return widget;
}

void PlainViewMirror::ApplyViewColor(rgb_color color)
{
    ViewMirror::ApplyViewColor(color);
    QWidget* widget = Widget();
    if (widget == nullptr)
        return;
    // Edits a copy of the current palette, so its other roles keep their values.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(color.red, color.green, color.blue, color.alpha));
    widget->setPalette(palette);
}

}  // namespace kit_internal
