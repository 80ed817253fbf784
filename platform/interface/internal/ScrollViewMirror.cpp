/*
 * Draws the border as a frame and keeps one child, recognised by its token, stretched over the
 * frame's inside. The child is placed from three sides: it asks for its geometry while it is built
 * or moved, it is adjusted once built, and it is resized again when the frame itself changes size.
 * Other children stay where their own frames put them.
 */
#include "platform/interface/internal/ScrollViewMirror.h"

#include <QAbstractScrollArea>

namespace kit_internal {

ScrollViewMirror::ScrollViewMirror(uint64 target_token, bool horizontal, bool vertical,
                                   border_style border)
    : target_token_(target_token), horizontal_(horizontal), vertical_(vertical), border_(border)
{
}

QWidget* ScrollViewMirror::CreateWidget(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    switch (border_) {
    case B_FANCY_BORDER:
        frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        break;
    case B_PLAIN_BORDER:
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setLineWidth(1);
        break;
    case B_NO_BORDER:
        frame->setFrameStyle(QFrame::NoFrame);
        break;
    }
    return frame;
}

QRect ScrollViewMirror::Interior() const
{
    // The contents rectangle leaves out the border: with the plain one, a 200 by 100 frame gives
    // 198 by 98 at (1, 1).
    auto* frame = static_cast<QFrame*>(Widget());
    return frame != nullptr ? frame->contentsRect() : QRect();
}

void ScrollViewMirror::ApplyFrame(BRect frame)
{
    ViewMirror::ApplyFrame(frame);
    // The target's own frame need not have changed here, so its widget is refitted directly.
    if (target_widget_)
        target_widget_->setGeometry(Interior());
}

QRect ScrollViewMirror::ChildGeometry(const ViewMirror& child, const QRect& proposed) const
{
    // The target covers the interior, bars included: it draws them itself.
    if (child.Snapshot().token == target_token_ && Widget() != nullptr)
        return Interior();
    return proposed;
}

void ScrollViewMirror::ChildBuilt(ViewMirror& child)
{
    if (child.Snapshot().token != target_token_)
        return;
    // Kept for later resizes; the QPointer turns null if Qt deletes the widget first.
    target_widget_ = child.Widget();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(child.Widget())) {
        area->setFrameShape(QFrame::NoFrame);  // the scroll view draws the border
        area->setVerticalScrollBarPolicy(vertical_ ? Qt::ScrollBarAlwaysOn
                                                   : Qt::ScrollBarAlwaysOff);
        area->setHorizontalScrollBarPolicy(horizontal_ ? Qt::ScrollBarAlwaysOn
                                                       : Qt::ScrollBarAlwaysOff);
    }
    if (target_widget_)
        target_widget_->setGeometry(Interior());
}

}  // namespace kit_internal
