#pragma once
// A view the user works: it has a label, a value and an enabled state, and posts its message to
// its target when used. A disabled control posts nothing.

#include <string>

#include "platform/appkit/BInvoker.h"
#include "platform/interface/BView.h"

class BControl : public BView, public BInvoker {
  public:
    // Takes ownership of `message`.
    BControl(BRect frame, const char* name, const char* label, BMessage* message,
             uint32 resizing_mode, uint32 flags);
    ~BControl() override;

    virtual void SetLabel(const char* label);
    const char* Label() const { return label_.c_str(); }
    virtual void SetValue(int32 value);
    int32 Value() const { return value_; }
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }
    // The letter that, with Alt, works the control from anywhere in its window: a button is
    // clicked, a check box toggled, a text control's field takes the focus. It is shown
    // underlined at its first occurrence in the label, in either case; while the label holds it
    // nowhere, the key does nothing. 0 (the default): none.
    void SetMnemonic(char letter);
    char Mnemonic() const { return mnemonic_; }

  protected:
    BHandler* DefaultTarget() const override;
    // A click or toggle from the widget; ignored while the control is disabled.
    void HandleMirrorInput(BMessage* input) override;

  private:
    std::string label_;
    int32 value_ = 0;
    bool enabled_ = true;
    char mnemonic_ = 0;
};
