#pragma once
// The entry field of a text control. Enter is the field's own: it commits the field and goes no
// further (a plain QLineEdit lets it on to the window, where it would also press the default
// button).

#include <QLineEdit>

namespace kit_internal {

class KitLineEdit : public QLineEdit {
  public:
    KitLineEdit(const QString& text, QWidget* parent);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kit_internal
