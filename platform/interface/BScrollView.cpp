/*
 * Sizes a scroll view from its target's frame, then moves the target inside it and adopts it as a
 * child; the base class gets that frame before MoveTo changes the target's position.
 */
#include "platform/interface/BScrollView.h"

#include "platform/interface/internal/MirrorSlot.h"
#include "platform/interface/internal/ScrollViewMirror.h"

namespace {

float border_width(border_style border)
{
    switch (border) {
    case B_FANCY_BORDER:
        return 2.0f;
    case B_PLAIN_BORDER:
        return 1.0f;
    default:
        return 0.0f;
    }
}

// The target's frame grown by the border on every side and by the bars on the right and bottom.
BRect scroll_frame(const BView* target, bool horizontal, bool vertical, border_style border)
{
    // With no target, the border and bars grow around a single point at the origin.
    BRect frame = target != nullptr ? target->Frame() : BRect(0, 0, 0, 0);
    const float b = border_width(border);
    frame.left -= b;
    frame.top -= b;
    frame.right += b + (vertical ? B_V_SCROLL_BAR_WIDTH : 0.0f);
    frame.bottom += b + (horizontal ? B_H_SCROLL_BAR_HEIGHT : 0.0f);
    return frame;
}

}  // namespace

BScrollView::BScrollView(const char* name, BView* target, uint32 resizing_mode, uint32 flags,
                         bool horizontal, bool vertical, border_style border)
    : BView(scroll_frame(target, horizontal, vertical, border), name, resizing_mode, flags),
      target_(target), horizontal_(horizontal), vertical_(vertical), border_(border)
{
    if (target_ != nullptr) {
        const float b = border_width(border);
        // With a fancy border, a target at (10, 10) gives this view a left-top of (8, 8), so
        // moving the target to (2, 2) inside it keeps its place.
        target_->MoveTo(b, b);
        AddChild(target_);  // this view owns the target from here on
    }
}

BScrollView::~BScrollView() = default;

std::unique_ptr<kit_internal::ViewMirror> BScrollView::MakeMirror() const
{
    // The mirror receives the target's token, not its pointer; 0 means no target.
    const uint64 target_token = target_ != nullptr ? target_->Slot()->Token() : 0;
    return std::make_unique<kit_internal::ScrollViewMirror>(target_token, horizontal_, vertical_,
                                                            border_);
}
