#include "platform/interface/internal/TextControlMirror.h"

#include <algorithm>

#include "platform/interface/internal/KitLineEdit.h"
#include "platform/interface/internal/KitUnits.h"

namespace kit_internal {

TextControlMirror::TextControlMirror(std::string label, std::string text, float divider,
                                     bool enabled)
    : ControlMirror(std::move(label), 0, enabled), text_(std::move(text)), divider_(divider)
{
}

QWidget* TextControlMirror::CreateWidget(QWidget* parent)
{
    auto* container = new QWidget(parent);
    label_widget_ = new QLabel(container);
    label_widget_->setTextFormat(Qt::PlainText);
    edit_ = new KitLineEdit(QString::fromStdString(text_), container);
    label_widget_->setText(ShownLabel());
    QLineEdit* edit = edit_.data();
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this](const QString& text) {
        edited_since_commit_ = true;
        BMessage input(kInputTextEdited);
        input.AddString("text", text.toUtf8().constData());
        SendInput(input);
    });
    // Enter always commits; leaving the field commits only a change the user made.
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [this] { SendCommit(); });
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [this] {
        if (edited_since_commit_)
            SendCommit();
    });
    container->setEnabled(Enabled());
    NameField();
    return container;
}

void TextControlMirror::SendCommit()
{
    // On Enter, QLineEdit emits returnPressed and then editingFinished; clearing the mark here
    // makes the second signal send nothing.
    edited_since_commit_ = false;
    BMessage input(kInputTextCommitted);
    input.AddString("text", edit_->text().toUtf8().constData());
    SendInput(input);
}

void TextControlMirror::ApplyFocus()
{
    if (!edit_)
        return;
    edit_->selectAll();
    ViewMirror::ApplyFocus();
}

QWidget* TextControlMirror::InputWidget() const
{
    // Focus and the context menu go to the field, not to the container around it.
    return edit_.data();
}

void TextControlMirror::ApplyFrame(BRect frame)
{
    ViewMirror::ApplyFrame(frame);
    // The base has resized the container by now, and Layout reads its size.
    Layout();
}

void TextControlMirror::Layout()
{
    QWidget* container = Widget();
    if (container == nullptr || !edit_ || !label_widget_)
        return;
    const int width = container->width();
    const int height = container->height();
    // Clamped so that neither part gets a negative width. In a 300 by 30 container with a divider
    // at 80 pixels and a natural field height of 22, top is 4, the label is 80 wide and the field
    // 220.
    const int divider = std::clamp(ToPixels(divider_), 0, width);
    // The field keeps its natural height, centred; the label sits on the same line.
    const int field_height = std::min(height, edit_->sizeHint().height());
    const int top = (height - field_height) / 2;
    label_widget_->setVisible(divider > 0);
    label_widget_->setGeometry(0, top, divider, field_height);
    edit_->setGeometry(divider, top, width - divider, field_height);
}

void TextControlMirror::ApplyText(const std::string& text)
{
    text_ = text;
    // Equal text is left alone because setText would move the cursor to the end and drop the
    // selection and undo history.
    if (edit_ && edit_->text().toStdString() != text) {
        // Programmatic: textEdited stays silent. A later focus loss commits nothing unless the
        // user edits again.
        edit_->setText(QString::fromStdString(text));
        edited_since_commit_ = false;
    }
}

void TextControlMirror::ApplyDivider(float divider)
{
    divider_ = divider;
    Layout();
}

void TextControlMirror::LabelChanged()
{
    if (label_widget_)
        label_widget_->setText(ShownLabel());
    NameField();
}

void TextControlMirror::ApplyAccessibleName(const std::string& name)
{
    accessible_name_ = name;
    NameField();
}

void TextControlMirror::NameField()
{
    if (!edit_)
        return;
    // A label's mnemonic focuses the field, and assistive technology reads them as one; an
    // empty label (a field named otherwise) is tied to nothing.
    if (label_widget_)
        label_widget_->setBuddy(Label().empty() ? nullptr : edit_.data());
    QString name = QString::fromStdString(accessible_name_.empty() ? Label() : accessible_name_);
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);  // a label's colon is not read out
    edit_->setAccessibleName(name.trimmed());
}

void TextControlMirror::EnabledChanged()
{
    Widget()->setEnabled(Enabled());
}

}  // namespace kit_internal
