/*
 * Builds an alert's widgets in the constructor and brings every way of ending it, a button click,
 * reject() or a close event, together in Finish, which lets only the first one through. Finish
 * takes the dialog off the list that Open copies, hides it, schedules its deletion and then calls
 * the callback with the button's index.
 */
#include "platform/interface/internal/AlertDialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/interface/internal/ButtonMirror.h"

namespace kit_internal {
namespace {

std::vector<AlertDialog*>& open_alerts()  // GUI thread only
{
    static auto* list = new std::vector<AlertDialog*>;
    return *list;
}

}  // namespace

AlertDialog::AlertDialog(const AlertTexts& info, alert_type type, button_width width, Answer answer)
    : QDialog(nullptr), info_(info), answer_(std::move(answer))
{
    setWindowTitle(QString::fromStdString(info.title));
    setWindowModality(Qt::ApplicationModal);
    // Finish deletes the dialog through deleteLater, so Qt must not delete it on close as well.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* outer = new QHBoxLayout(this);
    // SP_CustomBase stands for "no icon" here: B_EMPTY_ALERT leaves it in place and gets no
    // picture label.
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    switch (type) {
    case B_INFO_ALERT:
    case B_IDEA_ALERT:
        icon = QStyle::SP_MessageBoxInformation;
        break;
    case B_WARNING_ALERT:
        icon = QStyle::SP_MessageBoxWarning;
        break;
    case B_STOP_ALERT:
        icon = QStyle::SP_MessageBoxCritical;
        break;
    case B_EMPTY_ALERT:
        break;
    }
    if (icon != QStyle::SP_CustomBase) {
        auto* picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("alert icon"));
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        picture->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(size, size));
        picture->setAlignment(Qt::AlignTop);
        outer->addWidget(picture);
    }
    auto* column = new QVBoxLayout;
    outer->addLayout(column);
    auto* text = new QLabel(QString::fromStdString(info.text), this);
    text->setTextFormat(Qt::PlainText);
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    column->addLayout(row);
    int widest = 0;
    for (size_t i = 0; i < info.buttons.size(); ++i) {
        auto* button = new QPushButton(LiteralLabel(info.buttons[i]), this);
        // Buttons in a QDialog are auto-default unless told otherwise, and focus would then move
        // the default away from the last button.
        button->setAutoDefault(false);
        const int32 index = static_cast<int32>(i);
        connect(button, &QPushButton::clicked, this, [this, index] { Finish(index); });
        row->addWidget(button);
        buttons_.push_back(button);
        widest = std::max(widest, button->sizeHint().width());
    }
    // A second pass, because the widest hint is known only once every button exists: hints of 60,
    // 80 and 70 give each button a minimum of 80.
    if (width == B_WIDTH_FROM_WIDEST) {
        for (QPushButton* button : buttons_)
            button->setMinimumWidth(widest);
    }
    if (!buttons_.empty())
        buttons_.back()->setDefault(true);  // Enter presses the last button, like Escape
    open_alerts().push_back(this);
}

AlertDialog::~AlertDialog()
{
    // Finds nothing after Finish; it matters for a dialog destroyed without an answer.
    auto& list = open_alerts();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

std::vector<AlertDialog*> AlertDialog::Open()
{
    return open_alerts();
}

QPushButton* AlertDialog::Button(int32 index) const
{
    if (index < 0 || static_cast<size_t>(index) >= buttons_.size())
        return nullptr;
    return buttons_[index];
}

void AlertDialog::reject()
{
    // Three buttons give index 2; with no buttons the answer is -1.
    Finish(static_cast<int32>(buttons_.size()) - 1);
}

void AlertDialog::closeEvent(QCloseEvent* event)
{
    event->accept();
    Finish(static_cast<int32>(buttons_.size()) - 1);
}

void AlertDialog::Finish(int32 button)
{
    if (finished_)
        return;
    finished_ = true;
    auto& list = open_alerts();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    hide();
    // The callback is moved to a local and called last, so it touches no member even if it runs an
    // event loop that carries out the deletion.
    Answer answer = std::move(answer_);
    deleteLater();
    if (answer)
        answer(button);
}

}  // namespace kit_internal
