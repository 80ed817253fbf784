/*
 * Keeps a control's state apart from its widget, so that changes can arrive before the widget
 * exists. Each Apply method stores first and calls its hook second, because the hooks read the
 * stored state back.
 */
#include "platform/interface/internal/ControlMirror.h"

#include "platform/interface/internal/ButtonMirror.h"

namespace kit_internal {

ControlMirror::ControlMirror(std::string label, int32 value, bool enabled)
    : label_(std::move(label)), value_(value), enabled_(enabled)
{
}

void ControlMirror::ApplyLabel(const std::string& label)
{
    label_ = label;
    // LabelChanged overrides use the widget without a null check.
    if (Widget() != nullptr)
        LabelChanged();
}

void ControlMirror::ApplyValue(int32 value)
{
    value_ = value;
    if (Widget() != nullptr)
        ValueChanged();
}

void ControlMirror::ApplyEnabled(bool enabled)
{
    enabled_ = enabled;
    if (Widget() != nullptr)
        EnabledChanged();
}

void ControlMirror::ApplyMnemonic(char letter)
{
    mnemonic_ = letter;
    // The mnemonic marker is part of the shown text, so the label hook covers it.
    if (Widget() != nullptr)
        LabelChanged();
}

QString ControlMirror::ShownLabel() const
{
    return MnemonicLabel(label_, mnemonic_);
}

void ControlMirror::EnabledChanged()
{
    Widget()->setEnabled(enabled_);
}

}  // namespace kit_internal
