#pragma once
// The mirror of a split view's divider: a strip with a resize cursor. A drag sends where the
// divider's top should go, counted from where it was when the drag began, so frames that arrive
// while the user drags do not add up twice.

#include "platform/interface/internal/ViewMirror.h"

namespace kit_internal {

class SplitDividerMirror : public ViewMirror {
  public:
    QWidget* CreateWidget(QWidget* parent) override;

    // GUI thread, from the widget's mouse events: a drag began at `global_y` (pixels), and has
    // reached `global_y`.
    void DragBegan(int global_y);
    void Dragged(int global_y) const;

  private:
    int drag_from_y_ = 0;
    float drag_from_top_ = 0.0f;
};

}  // namespace kit_internal
