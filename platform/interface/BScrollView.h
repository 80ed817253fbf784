#pragma once
// Wraps a target view with scroll bars. The scroll view takes the target's frame (grown by the
// bars and the border) and owns the target as its child.

#include "platform/interface/BView.h"

class BScrollView : public BView {
  public:
    BScrollView(const char* name, BView* target,
                uint32 resizing_mode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = 0,
                bool horizontal = false, bool vertical = false,
                border_style border = B_FANCY_BORDER);
    ~BScrollView() override;

    BView* Target() const { return target_; }
    bool HasHorizontalScrollBar() const { return horizontal_; }
    bool HasVerticalScrollBar() const { return vertical_; }
    border_style Border() const { return border_; }

    std::unique_ptr<kit_internal::ViewMirror> MakeMirror() const override;

  private:
    BView* target_;  // owned as a child view
    bool horizontal_;
    bool vertical_;
    border_style border_;
};
