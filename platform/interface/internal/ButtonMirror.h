#pragma once
// A BButton's widget: a QPushButton that sends each click back to the kit.

#include <QPushButton>

#include "platform/interface/internal/ControlMirror.h"

namespace kit_internal {

class ButtonMirror : public ControlMirror {
  public:
    ButtonMirror(std::string label, bool enabled, bool is_default);

    QWidget* CreateWidget(QWidget* parent) override;
    void ApplyDefault(bool is_default);

  protected:
    void LabelChanged() override;

  private:
    QPushButton* Button() const { return static_cast<QPushButton*>(Widget()); }
    bool is_default_;
};

// Qt reads '&' as a mnemonic marker; kit labels mean it literally.
QString LiteralLabel(const std::string& label);
// The literal label with Qt's mnemonic marker before the first `letter` in it, in either case
// (ASCII); the literal label alone when `letter` is 0 or not in it.
QString MnemonicLabel(const std::string& label, char letter);

}  // namespace kit_internal
