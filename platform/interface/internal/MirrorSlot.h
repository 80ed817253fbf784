#pragma once
// The handle between a kit view and its GUI-side mirror. The kit view owns one slot for its whole
// life (BView::Slot()); every queued update captures the shared_ptr, so the slot outlives the
// view while updates are in flight. The mirror inside is created, used and destroyed on the GUI
// thread only; the token is fixed at construction and may be read on any thread.

#include <memory>

#include "platform/support/SupportDefs.h"

namespace kit_internal {

class ViewMirror;

class MirrorSlot {
  public:
    MirrorSlot();  // takes a token no other slot of the process had
    ~MirrorSlot();
    MirrorSlot(const MirrorSlot&) = delete;
    MirrorSlot& operator=(const MirrorSlot&) = delete;

    // Names the view in GUI-to-kit input; any thread.
    uint64 Token() const { return token_; }

    // GUI thread only. Null while the view is in no window (or its mirror is not built yet).
    ViewMirror* Mirror() const { return mirror_.get(); }
    void SetMirror(std::unique_ptr<ViewMirror> mirror);
    void ResetMirror();

  private:
    const uint64 token_;
    std::unique_ptr<ViewMirror> mirror_;  // GUI thread only
};

}  // namespace kit_internal
