#pragma once
// Two panes one above the other, with a divider between them that the user drags to share the
// height out; the lower pane can be closed (the upper one then takes the whole height) and opened
// again at the height it had. The kit has no layouts: the split view sets its panes' frames itself,
// whenever its own frame changes or the divider moves, so the panes' resizing modes do not matter.
//
// Threads: like every view, guarded by its window's lock. The divider's drags reach the window's
// thread as input, in order with everything else the user does.

#include "platform/interface/BView.h"

class BSplitView : public BView {
  public:
    // The divider's thickness and the least height either pane keeps while both show, in units.
    static constexpr float kDividerThickness = 6.0f;
    static constexpr float kLeastPaneHeight = 24.0f;

    BSplitView(BRect frame, const char* name, uint32 resizing_mode);

    // Adds `top` and `bottom` as the panes (owned by the view tree from then on), the lower one
    // `bottom_height` units high. Once only.
    void SetPanes(BView* top, BView* bottom, float bottom_height);
    // Opens or closes the lower pane; its height is kept while it is closed.
    void SetBottomShown(bool shown);
    bool BottomShown() const { return bottom_shown_; }
    // The lower pane's height as the user last left it (kept within the view's height when laid
    // out).
    float BottomHeight() const { return bottom_height_; }
    void SetBottomHeight(float height);

    void FrameResized(float new_width, float new_height) override;

  private:
    friend class SplitDivider;
    // The divider was dragged so that its top lies at `top` (in this view's coordinates).
    void DividerMoved(float top);
    void LayOut();

    BView* top_ = nullptr;  // not owned (the view tree owns the panes and the divider)
    BView* bottom_ = nullptr;
    BView* divider_ = nullptr;
    float bottom_height_ = 0.0f;
    bool bottom_shown_ = true;
};
