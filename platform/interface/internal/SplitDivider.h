#pragma once
// The divider of a BSplitView, a view of its own so that its widget can take the drags: its
// mirror reports where the user has dragged it, and the split view lays its panes out anew.
//
// Threads: a view like any other, guarded by its window's lock.

#include <memory>
#include <string>

#include "platform/interface/BView.h"

class BSplitView;

// Input from the divider's mirror: "top" (int64), where the user has dragged the divider's top
// to, in pixels in the split view's coordinates.
constexpr uint32 kInputDividerMoved = '_SDM';

class SplitDivider : public BView {
  public:
    // `split` (not owned) is the view the divider is made for and added to.
    SplitDivider(BSplitView* split, const std::string& name);

    std::unique_ptr<kit_internal::ViewMirror> MakeMirror() const override;

  protected:
    void HandleMirrorInput(BMessage* input) override;

  private:
    BSplitView* split_;
};
