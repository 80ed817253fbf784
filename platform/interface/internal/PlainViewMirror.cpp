#include "platform/interface/internal/PlainViewMirror.h"

#include <QPalette>

#include "platform/interface/internal/ReadableText.h"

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
    const QColor background(color.red, color.green, color.blue, color.alpha);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    // The labels of the controls on the view (check boxes, text controls) draw on it too.
    SetReadableText(&palette, QPalette::WindowText, background);
    widget->setPalette(palette);
}

}  // namespace kit_internal
