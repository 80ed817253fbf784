#pragma once
// The Qt dialog that shows a BAlert: icon, one line of text, its buttons left to right. It is
// application-modal and reports exactly one answer (Escape and the close control answer with
// the last button), then deletes itself. GUI thread only.

#include <QDialog>
#include <QPushButton>
#include <functional>
#include <vector>

#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/internal/AlertTexts.h"

namespace kit_internal {

class AlertDialog : public QDialog {
  public:
    using Answer = std::function<void(int32 button)>;
    AlertDialog(const AlertTexts& info, alert_type type, button_width width, Answer answer);
    ~AlertDialog() override;

    // The alerts now on screen, oldest first.
    static std::vector<AlertDialog*> Open();
    const AlertTexts& Info() const { return info_; }
    QPushButton* Button(int32 index) const;

  protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void Finish(int32 button);

    AlertTexts info_;
    Answer answer_;
    std::vector<QPushButton*> buttons_;  // owned by the dialog's widget tree
    bool finished_ = false;
};

}  // namespace kit_internal
