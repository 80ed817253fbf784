#pragma once
// A check box; on each toggle by the user its Value() is updated first, then its message posted.

#include "platform/interface/BControl.h"

class BCheckBox : public BControl {
  public:
    BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
              uint32 resizing_mode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
              uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BCheckBox() override;

    std::unique_ptr<kit_internal::ViewMirror> MakeMirror() const override;
};
