/*
 * Keeps the default flag on the kit side and hands it to the widget two ways: as an update posted
 * on each change, and as a starting value when a mirror is built.
 */
#include "platform/interface/BButton.h"

#include "platform/interface/internal/ButtonMirror.h"

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
                 uint32 resizing_mode, uint32 flags)
    : BControl(frame, name, label, message, resizing_mode, flags)
{
}

BButton::~BButton() = default;

void BButton::MakeDefault(bool is_default)
{
    is_default_ = is_default;
    kit_internal::PostToMirror<kit_internal::ButtonMirror>(
        *this, [is_default](kit_internal::ButtonMirror& m) { m.ApplyDefault(is_default); });
}

std::unique_ptr<kit_internal::ViewMirror> BButton::MakeMirror() const
{
    auto mirror = std::make_unique<kit_internal::ButtonMirror>(Label(), IsEnabled(), is_default_);
    // The mirror's constructor takes no mnemonic, so a letter set earlier must be applied here.
    mirror->ApplyMnemonic(Mnemonic());
    return mirror;
}
