#pragma once
// A labelled one-line text field. Text() is what the user has typed so far (every edit reaches
// the window's thread before any later input); the message is posted when the user commits an
// edit: Enter, or leaving the field after changing it.

#include <string>

#include "platform/interface/BControl.h"

class BTextControl : public BControl {
  public:
    BTextControl(BRect frame, const char* name, const char* label, const char* initial_text,
                 BMessage* message, uint32 resizing_mode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                 uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BTextControl() override;

    void SetText(const char* text);
    const char* Text() const { return text_.c_str(); }

    // Where the label ends and the entry field begins, in the control's coordinates. 0: no label
    // area. The default leaves room for the whole label at the kit's font.
    void SetDivider(float divider);
    // Posted (a copy, to the control's target) after every edit the user makes, before any
    // commit; owned. Null: none.
    void SetModificationMessage(BMessage* message);
    float Divider() const { return divider_; }

    std::unique_ptr<kit_internal::ViewMirror> MakeMirror() const override;

  protected:
    // The user's edits and commits; ignored (and undone on screen) while disabled.
    void HandleMirrorInput(BMessage* input) override;

  private:
    std::string text_;
    float divider_;
    std::unique_ptr<BMessage> modification_message_;
};
