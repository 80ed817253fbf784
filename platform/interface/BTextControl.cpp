/*
 * Keeps a field's text on the window's side in step with its widget. Text set by the program goes
 * out through SetText as a queued update; the user's edits come back as messages to
 * HandleMirrorInput, which stores them and then posts the modification message, the commit message
 * or both.
 */
#include "platform/interface/BTextControl.h"

#include <algorithm>
#include <cmath>

#include "platform/interface/internal/KitUnits.h"
#include "platform/interface/internal/TextControlMirror.h"

using kit_internal::PostToMirror;
using kit_internal::TextControlMirror;

namespace {

// Room between the end of the label and the field.
constexpr float kLabelGap = 5.0f;

float default_divider(const char* label, BRect frame)
{
    if (label == nullptr || label[0] == '\0')
        return 0.0f;
    // A label 41.2 units wide wants 42 + 5 = 47. In a frame 200 wide it gets that; in one 80 wide
    // it is held to 40, which leaves half for the field.
    const float wanted = std::ceil(kit_internal::TextWidthUnits(label)) + kLabelGap;
    return std::min(wanted, std::floor(frame.Width() / 2.0f));
}

}  // namespace

BTextControl::BTextControl(BRect frame, const char* name, const char* label,
                           const char* initial_text, BMessage* message, uint32 resizing_mode,
                           uint32 flags)
    : BControl(frame, name, label, message, resizing_mode, flags),
      text_(initial_text ? initial_text : ""), divider_(default_divider(label, frame))
{
}

BTextControl::~BTextControl() = default;

void BTextControl::SetText(const char* text)
{
    // Setting the text from code invokes neither message; HandleMirrorInput does that for the
    // user's edits.
    text_ = text ? text : "";
    PostToMirror<TextControlMirror>(*this,
                                    [text = text_](TextControlMirror& m) { m.ApplyText(text); });
}

void BTextControl::SetDivider(float divider)
{
    divider_ = std::max(0.0f, divider);
    PostToMirror<TextControlMirror>(*this,
                                    [d = divider_](TextControlMirror& m) { m.ApplyDivider(d); });
}

std::unique_ptr<kit_internal::ViewMirror> BTextControl::MakeMirror() const
{
    auto mirror = std::make_unique<TextControlMirror>(Label(), text_, divider_, IsEnabled());
    mirror->ApplyMnemonic(Mnemonic());
    return mirror;
}

void BTextControl::HandleMirrorInput(BMessage* input)
{
    if (input->what != kit_internal::kInputTextEdited &&
        input->what != kit_internal::kInputTextCommitted) {
        BControl::HandleMirrorInput(input);
        return;
    }
    std::string text;
    if (input->FindString("text", &text) != B_OK)
        return;
    if (!IsEnabled()) {
        SetText(text_.c_str());  // the field shows the kit's text again
        return;
    }
    const bool changed = text_ != text;
    // Stored before either Invoke, so Text() is already new when a receiver handles the message. A
    // commit of unchanged text still posts the control's message, but no modification message.
    text_ = text;
    if (changed && modification_message_ != nullptr)
        Invoke(modification_message_.get());
    if (input->what == kit_internal::kInputTextCommitted)
        Invoke();
}

void BTextControl::SetModificationMessage(BMessage* message)
{
    modification_message_.reset(message);
}
