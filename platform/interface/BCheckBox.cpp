/*
 * Builds the check box's mirror from the control's current label, value, enabled state and
 * mnemonic; toggles are handled in BControl.
 */
#include "platform/interface/BCheckBox.h"

#include "platform/interface/internal/CheckBoxMirror.h"

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
                     uint32 resizing_mode, uint32 flags)
    : BControl(frame, name, label, message, resizing_mode, flags)
{
}

BCheckBox::~BCheckBox() = default;

std::unique_ptr<kit_internal::ViewMirror> BCheckBox::MakeMirror() const
{
    auto mirror = std::make_unique<kit_internal::CheckBoxMirror>(Label(), Value(), IsEnabled());
    // Passed separately because the constructor takes no mnemonic.
    mirror->ApplyMnemonic(Mnemonic());
    return mirror;
}
