/*
 * Builds a push button from the state kept by ControlMirror and turns kit labels into text that Qt
 * displays as meant. Changes made before CreateWidget runs alter only the stored state, which
 * CreateWidget then reads. Clicks go the other way, as kInputClicked messages through SendInput.
 */
#include "platform/interface/internal/ButtonMirror.h"

#include "platform/interface/internal/WindowMirror.h"

namespace kit_internal {

QString LiteralLabel(const std::string& label)
{
    return QString::fromStdString(label).replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString MnemonicLabel(const std::string& label, char letter)
{
    QString shown = LiteralLabel(label);
    if (letter == 0)
        return shown;
    const QChar wanted = QChar::fromLatin1(letter).toLower();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i] == QLatin1Char('&')) {
            // Step over both halves of the pair, since a marker put between them would break the
            // escape.
            ++i;  // an escaped '&&'
            continue;
        }
        if (shown[i].toLower() == wanted) {
            // With "R&D" and 'd', the escaped "R&&D" becomes "R&&&D": a literal ampersand, then a
            // marked D.
            shown.insert(i, QLatin1Char('&'));
            break;
        }
    }
    return shown;
}

ButtonMirror::ButtonMirror(std::string label, bool enabled, bool is_default)
    : ControlMirror(std::move(label), 0, enabled), is_default_(is_default)
{
}

QWidget* ButtonMirror::CreateWidget(QWidget* parent)
{
    auto* button = new QPushButton(ShownLabel(), parent);
    button->setEnabled(Enabled());
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, button,
                     [this] { SendInput(BMessage(kInputClicked)); });
    if (is_default_) {
        button->setDefault(true);
        if (WindowMirror* window = WindowMirrorOf(ParentMirror()))
            window->SetDefaultButton(button);
    }
    return button;
}

void ButtonMirror::LabelChanged()
{
    Button()->setText(ShownLabel());
}

void ButtonMirror::ApplyDefault(bool is_default)
{
    is_default_ = is_default;
    QPushButton* button = Button();
    // Without a widget the stored flag is enough, because CreateWidget applies it.
    if (button == nullptr)
        return;
    button->setDefault(is_default);
    if (WindowMirror* window = WindowMirrorOf(ParentMirror()))
        window->SetDefaultButton(is_default ? button : nullptr);
}

}  // namespace kit_internal
