/*
 * Holds a control's state and keeps its widget in step: each setter stores the new value, then
 * posts it to the mirror. Input comes back through HandleMirrorInput, which invokes the message
 * only while the control is enabled.
 */
#include "platform/interface/BControl.h"

#include "platform/interface/BWindow.h"
#include "platform/interface/internal/ControlMirror.h"

using kit_internal::ControlMirror;
using kit_internal::PostToMirror;

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
                   uint32 resizing_mode, uint32 flags)
    : BView(frame, name, resizing_mode, flags), BInvoker(message), label_(label ? label : "")
{
}

BControl::~BControl() = default;

void BControl::SetLabel(const char* label)
{
    label_ = label ? label : "";
    // The lambda captures its own copy of the string, so a later SetLabel cannot change the text
    // this update applies.
    PostToMirror<ControlMirror>(*this, [label = label_](ControlMirror& m) { m.ApplyLabel(label); });
}

void BControl::SetValue(int32 value)
{
    value_ = value;
    PostToMirror<ControlMirror>(*this, [value](ControlMirror& m) { m.ApplyValue(value); });
}

void BControl::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    PostToMirror<ControlMirror>(*this, [enabled](ControlMirror& m) { m.ApplyEnabled(enabled); });
}

void BControl::SetMnemonic(char letter)
{
    mnemonic_ = letter;
    PostToMirror<ControlMirror>(*this, [letter](ControlMirror& m) { m.ApplyMnemonic(letter); });
}

BHandler* BControl::DefaultTarget() const
{
    return Window();
}

void BControl::HandleMirrorInput(BMessage* input)
{
    if (input->what == kit_internal::kInputClicked) {
        // A click leaves value_ alone; only a toggle carries a new value.
        if (IsEnabled())
            Invoke();
        return;
    }
    if (input->what == kit_internal::kInputToggled) {
        int32 value = 0;
        // A toggle that names no value is dropped: value_ stays as it was and no message is sent.
        if (input->FindInt32("value", &value) != B_OK)
            return;
        if (!IsEnabled()) {
            // The widget toggled before it learned it was disabled: show the kit's value again.
            SetValue(Value());
            return;
        }
        SetValue(value);  // Value() first, then the message, as the hook promises
        Invoke();
    }
}
