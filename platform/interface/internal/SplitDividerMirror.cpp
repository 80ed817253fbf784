/*
 * Turns mouse drags on the divider's strip into kInputDividerMoved messages. A left press records
 * the pointer's height and the divider's top; each move with the button held sends that top plus
 * the distance since the press, so DragBegan has to run before Dragged.
 */
#include "platform/interface/internal/SplitDividerMirror.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/interface/internal/KitUnits.h"
#include "platform/interface/internal/SplitDivider.h"

namespace kit_internal {

namespace {

class DividerWidget : public QWidget {
  public:
    DividerWidget(SplitDividerMirror* mirror, QWidget* parent) : QWidget(parent), mirror_(mirror)
    {
        setCursor(Qt::SplitVCursor);
        setAccessibleName("Preview divider");
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            mirror_->DragBegan(static_cast<int>(event->globalPosition().y()));
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Global, because the strip moves under the pointer as the panes are laid out, and a local
        // y would shift with it.
        if ((event->buttons() & Qt::LeftButton) != 0)
            mirror_->Dragged(static_cast<int>(event->globalPosition().y()));
    }
    void paintEvent(QPaintEvent* /*event*/) override
    {
        // A groove across the middle, drawn in the palette's own shades so that it shows on
        // any desktop.
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        // At a height of 6 the Mid line lies at y 2 and the Light one at 3.
        const int middle = height() / 2;
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(0, middle - 1, width(), middle - 1);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(0, middle, width(), middle);
    }

  private:
    SplitDividerMirror* mirror_;  // owns this widget
};

}  // namespace

QWidget* SplitDividerMirror::CreateWidget(QWidget* parent)
{
    return new DividerWidget(this, parent);
}

void SplitDividerMirror::DragBegan(int global_y)
{
    drag_from_y_ = global_y;
    drag_from_top_ = Frame().top;
}

void SplitDividerMirror::Dragged(int global_y) const
{
    BMessage input(kInputDividerMoved);
    // A top at pixel 200 and a pointer going from 500 to 530 send 230; nothing is clamped here, so
    // the result can be negative.
    input.AddInt64("top", ToPixels(drag_from_top_) + global_y - drag_from_y_);
    SendInput(input);
}

}  // namespace kit_internal
