#pragma once
// A BTextControl's widgets: a QLabel left of the divider and a QLineEdit right of it, inside one
// container widget. Every edit is sent to the kit as it happens; a commit (Enter, or leaving the
// field after changing it) is sent once. Text set from the kit is shown without being sent back.

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "platform/interface/internal/ControlMirror.h"

namespace kit_internal {

class TextControlMirror : public ControlMirror {
  public:
    TextControlMirror(std::string label, std::string text, float divider, bool enabled);

    QWidget* CreateWidget(QWidget* parent) override;
    QWidget* InputWidget() const override;
    void ApplyFrame(BRect frame) override;
    void ApplyFocus() override;  // and selects the text
    // The field is read by the view's accessible name, or else by its label (shown or not).
    void ApplyAccessibleName(const std::string& name) override;

    void ApplyText(const std::string& text);
    void ApplyDivider(float divider);

    // The label left of the divider and the field right of it; null until built.
    QLabel* LabelWidget() const { return label_widget_.data(); }
    QLineEdit* Field() const { return edit_.data(); }

  protected:
    void LabelChanged() override;
    void EnabledChanged() override;

  private:
    void Layout();
    void NameField();
    void SendCommit();

    std::string text_;
    std::string accessible_name_;
    float divider_;
    bool edited_since_commit_ = false;  // the user changed the text since the last commit
    QPointer<QLabel> label_widget_;
    QPointer<QLineEdit> edit_;
};

}  // namespace kit_internal
