/*
 * Passes the position a drag asks for from the mirror to the split view, converted from pixels to
 * the kit's units; nothing here moves the divider itself.
 */
#include "platform/interface/internal/SplitDivider.h"

#include "platform/appkit/BMessage.h"
#include "platform/interface/BSplitView.h"
#include "platform/interface/internal/KitUnits.h"
#include "platform/interface/internal/SplitDividerMirror.h"

SplitDivider::SplitDivider(BSplitView* split, const std::string& name)
    : BView(BRect(0.0f, 0.0f, 1.0f, BSplitView::kDividerThickness), name.c_str(), B_FOLLOW_NONE, 0),
      split_(split)
{
}

std::unique_ptr<kit_internal::ViewMirror> SplitDivider::MakeMirror() const
{
    return std::make_unique<kit_internal::SplitDividerMirror>();
}

void SplitDivider::HandleMirrorInput(BMessage* input)
{
    // Input of another kind, or without an int64 "top", is dropped without reaching the base
    // class.
    int64 top = 0;
    if (input->what == kInputDividerMoved && input->FindInt64("top", &top) == B_OK)
        split_->DividerMoved(static_cast<float>(kit_internal::ToUnits(static_cast<int>(top))));
}
