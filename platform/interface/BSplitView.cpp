/*
 * Stacks two panes with a divider between them. Setting the panes, opening or closing the lower
 * one, setting a height, a drag and a resize all end in LayOut, which derives the frames from
 * bottom_height_, bottom_shown_ and the view's size.
 */
#include "platform/interface/BSplitView.h"

#include <algorithm>

#include "platform/interface/internal/SplitDivider.h"

BSplitView::BSplitView(BRect frame, const char* name, uint32 resizing_mode)
    : BView(frame, name, resizing_mode, B_FRAME_EVENTS)
{
}

void BSplitView::SetPanes(BView* top, BView* bottom, float bottom_height)
{
    // A second call returns before AddChild, so views passed then stay the caller's.
    if (top_ != nullptr)
        return;
    top_ = top;
    bottom_ = bottom;
    bottom_height_ = bottom_height;
    divider_ = new SplitDivider(this, std::string(Name()) + "Divider");
    AddChild(top_);
    AddChild(divider_);
    AddChild(bottom_);
    LayOut();
}

void BSplitView::SetBottomShown(bool shown)
{
    if (shown == bottom_shown_)
        return;
    bottom_shown_ = shown;
    LayOut();
}

void BSplitView::SetBottomHeight(float height)
{
    bottom_height_ = height;
    LayOut();
}

void BSplitView::FrameResized(float /*new_width*/, float /*new_height*/)
{
    LayOut();
}

void BSplitView::DividerMoved(float top)
{
    if (!bottom_shown_)
        return;
    // In a view 386 high, a drag to 300 gives the lower pane 386 - 300 - 6 = 80.
    bottom_height_ = Bounds().Height() - top - kDividerThickness;
    LayOut();
}

void BSplitView::LayOut()
{
    if (top_ == nullptr)
        return;
    const float width = Bounds().Width();
    const float height = Bounds().Height();
    // Either pane keeps its least height while there is room for both; the upper one first.
    const float most = height - kDividerThickness - kLeastPaneHeight;
    // At height 40 `most` is 10, so the lower pane gets 24 and the upper one 10. The clamped value
    // is stored: a height cut down here does not come back when the view grows.
    bottom_height_ = std::max(kLeastPaneHeight, std::min(bottom_height_, most));
    const float bottom = bottom_shown_ ? bottom_height_ + kDividerThickness : 0.0f;
    const float top_height = std::max(0.0f, height - bottom);
    top_->MoveTo(0.0f, 0.0f);
    top_->ResizeTo(width, top_height);
    divider_->MoveTo(0.0f, top_height);
    divider_->ResizeTo(width, kDividerThickness);
    bottom_->MoveTo(0.0f, top_height + kDividerThickness);
    bottom_->ResizeTo(width, std::max(0.0f, height - top_height - kDividerThickness));
    for (BView* pane : {divider_, bottom_}) {
        if (bottom_shown_ && pane->IsHidden())
            pane->Show();
        else if (!bottom_shown_ && !pane->IsHidden())
            pane->Hide();
    }
}
