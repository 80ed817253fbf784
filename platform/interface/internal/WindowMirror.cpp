/*
 * Presents a kit window as a top-level Qt widget and reports what the user does to it.
 * kit_geometry_ ties the two directions together: it holds the last geometry known to both sides,
 * so UserGeometry can drop changes the kit itself caused and send only the others. Frames from the
 * kit pass through ApplyFrame; once the window is visible, KeepOnScreen corrects them with
 * FitOnScreen and reports any correction as if the user had made it. Closing and dropping files
 * bypass SendInput and post ordinary messages.
 */
#include "platform/interface/internal/WindowMirror.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <algorithm>

#include "platform/appkit/AppDefs.h"
#include "platform/appkit/internal/AppLink.h"
#include "platform/appkit/internal/LooperCore.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/internal/GuiWindows.h"
#include "platform/interface/internal/KitKeys.h"
#include "platform/interface/internal/KitUnits.h"
#include "platform/interface/internal/KitWindowWidget.h"
#include "platform/interface/internal/ReadableText.h"
#include "platform/storage/entry_ref.h"
#include "platform/storage/internal/PosixFiles.h"

namespace kit_internal {

WindowMirror::WindowMirror(const BWindow* key, std::string title, uint32 flags, int32 type)
    : key_(key), title_(std::move(title)), flags_(flags), type_(type)
{
}

WindowMirror::~WindowMirror()
{
    // Removes the entry only while it still points here, so another mirror registered under the
    // same key keeps its own.
    if (GuiWindows::Find(key_) == this)
        GuiWindows::Remove(key_);
}

// The parent is ignored because a window is top-level. CustomizeWindowHint turns off Qt's default
// decorations, so just the hints listed here appear: a modal window with B_NOT_ZOOMABLE, for
// instance, gets a title, minimise and close buttons, but no maximise button.
QWidget* WindowMirror::CreateWidget(QWidget* /*parent*/)
{
    Qt::WindowFlags qt_flags =
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (type_ == B_FLOATING_WINDOW)
        qt_flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    else if (type_ == B_MODAL_WINDOW)
        qt_flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (type_ == B_BORDERED_WINDOW)
        qt_flags |= Qt::FramelessWindowHint;
    if ((flags_ & B_NOT_MINIMIZABLE) == 0)
        qt_flags |= Qt::WindowMinimizeButtonHint;
    if ((flags_ & B_NOT_ZOOMABLE) == 0)
        qt_flags |= Qt::WindowMaximizeButtonHint;
    if ((flags_ & B_NOT_CLOSABLE) == 0)
        qt_flags |= Qt::WindowCloseButtonHint;
    auto* widget = new KitWindowWidget(this, qt_flags);
    // Set before the first show, because Qt does not apply a change of modality to a window that
    // is already visible.
    if (type_ == B_MODAL_WINDOW)
        widget->setWindowModality(Qt::ApplicationModal);
    widget->setWindowTitle(QString::fromStdString(title_));
    // The content area shows the panel colour until views cover it.
    widget->setAutoFillBackground(true);
    const QColor panel(216, 216, 216);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, panel);
    SetReadableText(&palette, QPalette::WindowText, panel);
    widget->setPalette(palette);
    GuiWindows::Add(key_, this);
    return widget;
}

void WindowMirror::ApplyFrame(BRect frame)
{
    QWidget* widget = Widget();
    const QRect geometry = ToPixelRect(frame);
    // Must precede the base call: setGeometry can raise move and resize events at once, and
    // UserGeometry would report them as the user's if this still held the old value.
    kit_geometry_ = geometry;
    ViewMirror::ApplyFrame(frame);
    if (widget == nullptr)
        return;
    // Fixing the size stops the user from resizing, while each new kit frame fixes it afresh, so
    // the kit still can.
    if ((flags_ & B_NOT_RESIZABLE) != 0) {
        widget->setFixedSize(geometry.size());
    } else {
        if ((flags_ & B_NOT_H_RESIZABLE) != 0)
            widget->setFixedWidth(geometry.width());
        if ((flags_ & B_NOT_V_RESIZABLE) != 0)
            widget->setFixedHeight(geometry.height());
    }
    // A hidden window is left alone here; ApplyHidden fits it when it is shown.
    if (widget->isVisible())
        KeepOnScreen();
}

QRect FitOnScreen(const QRect& content, const QMargins& frame, const QRect& available,
                  bool resizable)
{
    // For a 1920x1080 screen at 0,0 and margins of 6, 30, 6, 6, this spans x 6 to 1913 and y 30 to
    // 1073. Content 400 wide at x 1800 ends at 2199, so its right edge moves to 1913 and its left
    // to 1514.
    const QRect inside = available.marginsRemoved(frame);  // where the content may go
    QRect fitted = content;
    if (resizable) {
        // The lower bound of 1 keeps the size positive even if the margins use up the whole area.
        fitted.setWidth(std::min(fitted.width(), std::max(1, inside.width())));
        fitted.setHeight(std::min(fitted.height(), std::max(1, inside.height())));
    }
    // Right and bottom first, so that a window larger than the screen keeps its top left corner
    // in view, where the title bar is.
    fitted.moveRight(std::min(fitted.right(), inside.right()));
    fitted.moveBottom(std::min(fitted.bottom(), inside.bottom()));
    // Left and top have the last word: with that same area, content 2500 wide is first pushed to x
    // -586 by the right edge, then brought back to 6.
    fitted.moveLeft(std::max(fitted.left(), inside.left()));
    fitted.moveTop(std::max(fitted.top(), inside.top()));
    return fitted;
}

void WindowMirror::KeepOnScreen()
{
    QWidget* widget = Widget();
    if (widget == nullptr)
        return;
    // Chosen by where the kit wants the window, not where it is now. The centre may lie on no
    // screen at all, hence the fallbacks.
    QScreen* screen = QGuiApplication::screenAt(kit_geometry_.center());
    if (screen == nullptr)
        screen = widget->screen() != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    // The window manager's frame, as it is once shown; a title bar's worth before that.
    QMargins frame(widget->geometry().left() - widget->frameGeometry().left(),
                   widget->geometry().top() - widget->frameGeometry().top(),
                   widget->frameGeometry().right() - widget->geometry().right(),
                   widget->frameGeometry().bottom() - widget->geometry().bottom());
    if (frame.isNull())
        frame = QMargins(6, 30, 6, 6);
    // Any one of the three flags rules out shrinking in both directions; the window is then only
    // moved.
    const bool resizable =
        (flags_ & (B_NOT_RESIZABLE | B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE)) == 0;
    const QRect fitted = FitOnScreen(kit_geometry_, frame, screen->availableGeometry(), resizable);
    if (fitted == kit_geometry_)
        return;
    // kit_geometry_ is deliberately not updated here: UserGeometry compares against it, and would
    // send nothing if it already held the fitted rectangle.
    widget->setGeometry(fitted);
    UserGeometry(fitted);  // the kit's frame follows, as after the user moved the window
}

void WindowMirror::ApplyHidden(bool hidden)
{
    ViewMirror::ApplyHidden(hidden);
    QWidget* widget = Widget();
    if (widget != nullptr && !hidden) {
        // Showing may move the window (the window manager's placement); the kit's frame wins,
        // as far as the screen holds it.
        widget->setGeometry(kit_geometry_);
        // Has to follow the base call that shows the widget, since UserGeometry ignores a widget
        // that is not visible and the kit would not learn of the correction.
        KeepOnScreen();
    }
}

void WindowMirror::ApplyTitle(const std::string& title)
{
    title_ = title;
    if (QWidget* widget = Widget())
        widget->setWindowTitle(QString::fromStdString(title));
}

void WindowMirror::ApplyActivate()
{
    QWidget* widget = Widget();
    // Activating does not show a hidden window.
    if (widget == nullptr || widget->isHidden())
        return;
    // Clears just the minimised bit, so a window that was also maximised comes back maximised.
    if (widget->isMinimized())
        widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
    else if (widget->isActiveWindow())
        return;  // in front already
    widget->raise();
    widget->activateWindow();
}

// Adds a new QShortcut on every call, so each key combination should be bound once per window: Qt
// signals duplicates as ambiguous instead of emitting activated.
void WindowMirror::ApplyShortcut(uint32 key, uint32 modifiers, int32 index)
{
    QWidget* widget = Widget();
    if (widget == nullptr)
        return;
    auto* shortcut = new QShortcut(KitKeySequence(key, modifiers), widget);  // owned by the widget
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, widget, [this, index] {
        BMessage input(kWindowShortcutTyped);
        input.AddInt32("index", index);
        SendInput(input);
    });
}

void WindowMirror::ApplyTabOrder(const std::vector<std::shared_ptr<MirrorSlot>>& chain)
{
    QWidget* previous = nullptr;
    // Views without a mirror or input widget are skipped and their neighbours joined: for A, B, C
    // with B missing, the one link made is A to C. Links are made front to back, as setTabOrder
    // needs for a chain.
    for (const std::shared_ptr<MirrorSlot>& slot : chain) {
        ViewMirror* mirror = slot->Mirror();
        QWidget* widget = mirror != nullptr ? mirror->InputWidget() : nullptr;
        if (widget == nullptr)
            continue;
        if (previous != nullptr)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void WindowMirror::SetDefaultButton(QPushButton* button)
{
    default_button_ = button;
}

// Returns true only if the button was clicked. A button destroyed meanwhile reads as null through
// the QPointer and counts as none.
bool WindowMirror::PressDefaultButton()
{
    QPushButton* button = default_button_.data();
    if (button == nullptr || !button->isEnabled() || !button->isVisible())
        return false;
    button->click();
    return true;
}

bool WindowMirror::Closable() const
{
    return (flags_ & B_NOT_CLOSABLE) == 0;
}

// Only asks: the widget stays open here, and the window's thread decides what to do with the
// request.
void WindowMirror::UserClose()
{
    if (!Closable() || !Snapshot().window)
        return;
    Snapshot().window->Post(std::make_unique<BMessage>(B_QUIT_REQUESTED), nullptr);
}

void WindowMirror::UserGeometry(const QRect& geometry)
{
    // If the kit set 100,100 400x300, the event echoing that is dropped; a drag to 150,100
    // differs, so it is stored and sent.
    if (Widget() == nullptr || !Widget()->isVisible() || geometry == kit_geometry_)
        return;
    kit_geometry_ = geometry;
    BMessage input(kWindowMovedOrResized);
    input.AddInt32("x", geometry.x());
    input.AddInt32("y", geometry.y());
    input.AddInt32("width", geometry.width());
    input.AddInt32("height", geometry.height());
    SendInput(input);
}

// Gathers all usable paths into one message for the application, not for this window. Paths that
// cannot be made absolute are skipped, and if none is left nothing is posted.
void WindowMirror::UserDrop(const std::vector<std::string>& paths)
{
    BMessage refs(B_REFS_RECEIVED);
    for (const std::string& path : paths) {
        // Worked on as bytes, so names that are not valid UTF-8 reach the entries as they are.
        std::string absolute;
        if (!kit_internal::MakeAbsolute(path.c_str(), &absolute) || absolute == "/")
            continue;  // the root has no leaf to name it by
        entry_ref ref(kit_internal::ParentOf(absolute).c_str(),
                      std::string(kit_internal::LeafOf(absolute)).c_str());
        refs.AddRef("refs", &ref);
    }
    if (refs.HasField("refs"))
        AppLink::PostToApplication(refs);
}

// The search starts at `mirror` itself, so a window's mirror finds itself. It relies on the parent
// links that Build sets, so a mirror not yet built leads nowhere beyond itself.
WindowMirror* WindowMirrorOf(ViewMirror* mirror)
{
    for (ViewMirror* m = mirror; m != nullptr; m = m->ParentMirror()) {
        if (auto* window = dynamic_cast<WindowMirror*>(m))
            return window;
    }
    return nullptr;
}

}  // namespace kit_internal
