#pragma once
// A push button; posts its message on each click.

#include "platform/interface/BControl.h"

class BButton : public BControl {
  public:
    BButton(BRect frame, const char* name, const char* label, BMessage* message,
            uint32 resizing_mode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
            uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BButton() override;

    // The default button of its window answers Enter.
    void MakeDefault(bool is_default);
    bool IsDefault() const { return is_default_; }

    std::unique_ptr<kit_internal::ViewMirror> MakeMirror() const override;

  private:
    bool is_default_ = false;
};
