#pragma once
// A BCheckBox's widget: a QCheckBox that sends each toggle by the user back to the kit.

#include <QCheckBox>

#include "platform/interface/internal/ControlMirror.h"

namespace kit_internal {

class CheckBoxMirror : public ControlMirror {
  public:
    CheckBoxMirror(std::string label, int32 value, bool enabled);

    QWidget* CreateWidget(QWidget* parent) override;
    QWidget* InputWidget() const override;

    // Where a click toggles the box: its indicator, in the widget's coordinates.
    QPoint ClickPoint() const;

  protected:
    void LabelChanged() override;
    void ValueChanged() override;

  private:
    QCheckBox* Box() const { return static_cast<QCheckBox*>(Widget()); }
};

}  // namespace kit_internal
