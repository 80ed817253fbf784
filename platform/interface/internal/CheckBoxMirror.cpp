/*
 * Shows a control's int32 value as a two-state check box. Values from the kit arrive through
 * ValueChanged and set the box, while a user's click sends the new state back as a kInputToggled
 * message. That click leaves the stored value alone; it changes only through ApplyValue.
 */
#include "platform/interface/internal/CheckBoxMirror.h"

#include <QStyle>
#include <QStyleOptionButton>

#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/internal/ButtonMirror.h"

namespace kit_internal {

CheckBoxMirror::CheckBoxMirror(std::string label, int32 value, bool enabled)
    : ControlMirror(std::move(label), value, enabled)
{
}

QWidget* CheckBoxMirror::CreateWidget(QWidget* parent)
{
    auto* box = new QCheckBox(ShownLabel(), parent);
    // Any nonzero value shows as checked: 2 looks the same as B_CONTROL_ON.
    box->setChecked(Value() != B_CONTROL_OFF);
    box->setEnabled(Enabled());
    // clicked() comes from the user only, never from setChecked.
    QObject::connect(box, &QCheckBox::clicked, box, [this](bool checked) {
        BMessage input(kInputToggled);
        input.AddInt32("value", checked ? B_CONTROL_ON : B_CONTROL_OFF);
        SendInput(input);
    });
    return box;
}

QWidget* CheckBoxMirror::InputWidget() const
{
    return Widget();
}

void CheckBoxMirror::LabelChanged()
{
    Box()->setText(ShownLabel());
}

void CheckBoxMirror::ValueChanged()
{
    Box()->setChecked(Value() != B_CONTROL_OFF);
}

QPoint CheckBoxMirror::ClickPoint() const
{
    QCheckBox* box = Box();
    QStyleOptionButton option;
    // Copies the box's current rectangle and state, from which the style works out where the
    // indicator lies.
    option.initFrom(box);
    return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
}

}  // namespace kit_internal
