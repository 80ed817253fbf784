#pragma once
// The GUI side shared by the kit's controls: label, value and enabled state, and the input codes
// the control widgets send back.

#include <QString>
#include <string>

#include "platform/interface/internal/ViewMirror.h"

namespace kit_internal {

// Input codes from control widgets to their kit views.
constexpr uint32 kInputClicked = '_ICK';        // a button was clicked
constexpr uint32 kInputToggled = '_ITG';        // "value" (int32): the check box's new value
constexpr uint32 kInputTextEdited = '_ITE';     // "text": the field's text after an edit
constexpr uint32 kInputTextCommitted = '_ITC';  // "text": Enter, or focus left after a change
constexpr uint32 kInputMenuPicked = '_IMP';     // "item" (int64): the picked menu item's id

class ControlMirror : public ViewMirror {
  public:
    ControlMirror(std::string label, int32 value, bool enabled);

    // GUI thread. Each stores the state, then shows it (the *Changed hooks) once built.
    void ApplyLabel(const std::string& label);
    void ApplyValue(int32 value);
    void ApplyEnabled(bool enabled);
    // Also on the kit thread, from MakeMirror, before the mirror is posted.
    void ApplyMnemonic(char letter);

    // GUI thread. The state as last applied.
    const std::string& Label() const { return label_; }
    int32 Value() const { return value_; }
    bool Enabled() const { return enabled_; }
    char Mnemonic() const { return mnemonic_; }
    // The label as the widget shows it: '&' meant literally, the mnemonic marked.
    QString ShownLabel() const;

  protected:
    virtual void LabelChanged() {}
    virtual void ValueChanged() {}
    virtual void EnabledChanged();  // default: enables or disables Widget()

  private:
    std::string label_;
    int32 value_;
    bool enabled_;
    char mnemonic_ = 0;
};

}  // namespace kit_internal
