// Test and benchmark support on real Qt widgets. The outline lists' parts (GuiRows, GuiRowCount,
// ShownGuiRows, ClickRow, DoubleClickRow, SetRowExpanded) are in internal/KitTestingList.cpp,
// Inspect in internal/KitTestingInspect.cpp.
#include "platform/testing/KitTesting.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/appkit/BLooper.h"
#include "platform/appkit/internal/LooperCore.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/internal/AlertDialog.h"
#include "platform/interface/internal/AlertLog.h"
#include "platform/interface/internal/CheckBoxMirror.h"
#include "platform/interface/internal/GuiQueue.h"
#include "platform/interface/internal/GuiWindows.h"
#include "platform/interface/internal/KitKeys.h"
#include "platform/interface/internal/KitUnits.h"
#include "platform/interface/internal/MenuBarMirror.h"
#include "platform/interface/internal/ViewMirror.h"
#include "platform/interface/internal/WindowMirror.h"
#include "platform/support/internal/ThreadRegistry.h"

using kit_internal::GuiWindows;
using kit_internal::ViewMirror;
using kit_internal::WindowMirror;

namespace kit_testing {
namespace {

// The GUI is drained before the lookup, so the mirror is sought after work already queued for the
// GUI has run. Null when the window has no mirror, or when its mirror has no widget; callers turn
// that into an empty answer or false.
QWidget* window_widget(BWindow* window)
{
    kit_internal::DrainGui();
    WindowMirror* mirror = GuiWindows::Find(window);
    return mirror != nullptr ? mirror->Widget() : nullptr;
}

// Drains before looking up for the same reason as window_widget. Null when the window has no view
// of that name.
ViewMirror* view_mirror(BWindow* window, const char* view_name)
{
    kit_internal::DrainGui();
    return GuiWindows::FindView(window, view_name);
}

// Input goes to the active window, as it would for a user who clicked into it first: focus moves,
// and a field that loses it commits its edit.
void activate(QWidget* top)
{
    if (top == nullptr || QApplication::activeWindow() == top)
        return;
    // Activation is a request to the window system, which answers later through an event, so the
    // loop runs for up to 500 ms to let the answer in.
    top->activateWindow();
    RunGuiUntil([top] { return QApplication::activeWindow() == top; }, 500);
    // Some window systems refuse or ignore the request. This makes the window active in Qt's own
    // view at least, so that focus moves as the input helpers need.
    if (QApplication::activeWindow() != top)
        QApplication::setActiveWindow(top);
}

// A widget that can take input now: built, shown, in a window on screen.
QWidget* input_widget(BWindow* window, const char* view_name, ViewMirror** mirror_out = nullptr)
{
    // `mirror_out` is written only on success. A disabled widget is still returned, so callers for
    // which that matters (TypeText, ClearText) check isEnabled themselves.
    ViewMirror* mirror = view_mirror(window, view_name);
    if (mirror == nullptr)
        return nullptr;
    QWidget* widget = mirror->InputWidget();
    if (widget == nullptr || !widget->isVisible())
        return nullptr;
    if (mirror_out != nullptr)
        *mirror_out = mirror;
    activate(widget->window());
    return widget;
}

// A widget that already has the focus is left alone, so its caret stays put and a second TypeText
// goes on where the first stopped.
void focus_field(QWidget* widget)
{
    if (widget->focusPolicy() != Qt::NoFocus && !widget->hasFocus()) {
        // The reason matters: a line edit that gets the focus by Tab selects its whole text, and
        // the next typed character would replace it. With the mouse reason nothing is selected.
        widget->setFocus(Qt::MouseFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->end(false);  // type at the end, as after a click past the text
    }
}

// The switch has no default, so a compiler that checks enum switches can point out a newly added
// Key without a case. Enter maps to the main Return key; Qt's Key_Enter is the one on the keypad.
Qt::Key qt_key(Key key)
{
    switch (key) {
    case Key::Enter:
        return Qt::Key_Return;
    case Key::Escape:
        return Qt::Key_Escape;
    case Key::Tab:
        return Qt::Key_Tab;
    case Key::Backspace:
        return Qt::Key_Backspace;
    case Key::Up:
        return Qt::Key_Up;
    case Key::Down:
        return Qt::Key_Down;
    case Key::Left:
        return Qt::Key_Left;
    case Key::Right:
        return Qt::Key_Right;
    case Key::Home:
        return Qt::Key_Home;
    case Key::End:
        return Qt::Key_End;
    case Key::PageUp:
        return Qt::Key_PageUp;
    case Key::PageDown:
        return Qt::Key_PageDown;
    case Key::Space:
        return Qt::Key_Space;
    case Key::F10:
        return Qt::Key_F10;
    case Key::Menu:
        return Qt::Key_Menu;
    }
    return Qt::Key_unknown;
}

// Sends one character the way a keyboard does, whatever the character (QTest's own typing only
// knows ASCII).
void type_character(QWidget* widget, char32_t code)
{
    // A character above U+FFFF becomes two UTF-16 units here, yet still travels as the text of a
    // single key press.
    const QString text = QString::fromUcs4(&code, 1);
    int key = Qt::Key_unknown;
    // Qt's letter key codes are the capitals' codes: 'a' (0x61) is raised to 'A' (0x41), which is
    // Qt::Key_A. A character outside the 16-bit range has no such code and keeps Key_unknown; the
    // widget then takes it from the event's text alone.
    if (code < 0x10000)
        key = QChar(static_cast<char16_t>(code)).toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// Queues a marker that, when the looper reaches it, goes to the back of the queue again while
// messages are waiting behind it (those the input's handling posted to the window itself: a
// control's own message), a few rounds at most, and then notes it is done.
void post_settle_marker(const std::weak_ptr<kit_internal::LooperCore>& weak,
                        const std::shared_ptr<std::atomic<bool>>& reached, int rounds)
{
    std::shared_ptr<kit_internal::LooperCore> core = weak.lock();
    if (!core)
        return;
    // The task captures the looper's core weakly, since a strong pointer in a task held by that
    // core would keep it alive through its own queue.
    core->PostTask([weak, reached, rounds](BLooper*) {
        std::shared_ptr<kit_internal::LooperCore> self = weak.lock();
        // `rounds` bounds the circling for a window that keeps posting to itself. Started with 8,
        // the marker passes through the queue at most nine times (8 down to 0) and then reports
        // done even if messages are still waiting.
        if (self && rounds > 0 && self->HasPending())
            post_settle_marker(weak, reached, rounds - 1);
        else
            reached->store(true);
    });
}

// Input returns once the window's thread has handled what it sent, and what that posted to the
// window in turn (or an alert has opened, or the window has gone, or ten seconds have passed),
// so a caller sees the input's effect.
void settle(BWindow* window)
{
    // No registered looper means there is nothing to wait for, so the input call returns at once.
    std::shared_ptr<kit_internal::LooperCore> core = kit_internal::LooperRegistry::Find(window);
    if (!core)
        return;
    // Shared with the posted task, which may still run after a timeout has ended this call; a
    // local flag would be gone by then.
    auto reached = std::make_shared<std::atomic<bool>>(false);
    post_settle_marker(core, reached, 8);
    // The wait runs the GUI's events instead of blocking, because the window's thread may need the
    // GUI to finish its handling. An open alert ends the wait since its answer may have to come
    // from the caller, who can press a button only after this returns. An alert of another window
    // counts too.
    RunGuiUntil(
        [&] {
            return reached->load() || core->IsGone() || !kit_internal::AlertDialog::Open().empty();
        },
        10000);
}

// Undoes Qt's escaping of a literal ampersand: "Save && Quit" reads "Save & Quit". A single '&',
// which marks a mnemonic, stays in. The replacement works on a copy, so the action's own text is
// unchanged.
std::string plain_text(const QAction* action)
{
    return action->text().replace(QLatin1String("&&"), QLatin1String("&")).toStdString();
}

// The stall monitor's state; GUI thread only.
QTimer* stall_timer = nullptr;
// Restarted by StartStallMonitor. The two values below are milliseconds on this clock: the time of
// the last tick, and the longest gap between ticks so far.
QElapsedTimer stall_clock;
qint64 stall_last_ms = 0;
qint64 stall_worst_ms = 0;

}  // namespace

void EnsureGui()
{
    kit_internal::EnsureGuiApplication();
}

// Runs a nested event loop on the GUI thread until `done` holds or the time is up. `done` is
// called many times, and again after it first held, so it must be cheap and repeatable.
bool RunGuiUntil(const std::function<bool()>& done, int timeout_ms)
{
    // Tested before the GUI is made, so a condition that already holds needs no GUI and handles no
    // events.
    if (done())
        return true;
    EnsureGui();
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    // The condition is polled, as nothing signals its change; it is noticed about 2 ms late at
    // worst while the GUI is idle. With a timeout of 0 the loop still runs until the first tick.
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() >= timeout_ms)
            loop.quit();
    });
    poll.start();
    loop.exec();
    // Asked once more instead of reporting the timeout, so a condition that came true right at the
    // deadline counts as met.
    return done();
}

void FlushGui()
{
    kit_internal::DrainGui();
}

// Posts a marker to the looper and waits until it runs. Unlike settle it makes a single pass, so
// messages posted while earlier ones are handled may still be waiting when this returns true.
bool WaitForLooper(BLooper* looper, int timeout_ms)
{
    std::shared_ptr<kit_internal::LooperCore> core = kit_internal::LooperRegistry::Find(looper);
    if (!core)
        return false;
    // Shared, because after a timeout the looper may still run the task and write the flag.
    auto reached = std::make_shared<std::atomic<bool>>(false);
    if (!core->PostTask([reached](BLooper*) { reached->store(true); }))
        return false;
    // A looper that goes away ends the wait early, but the result is true only if the marker ran.
    auto finished = [&] { return reached->load() || core->IsGone(); };
    // On the GUI thread a plain sleep could hold up a looper that needs the GUI to get to the
    // marker, so events are handled meanwhile. Other threads can just sleep and look again.
    if (kit_internal::IsGuiThread()) {
        RunGuiUntil(finished, timeout_ms);
    } else {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (!finished() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return reached->load();
}

std::string ViewNameAt(BWindow* window, int x, int y)
{
    QWidget* top = window_widget(window);
    if (top == nullptr)
        return "";
    // Coordinates are relative to the window's content. childAt gives the deepest visible child
    // there, or null over bare window area.
    QWidget* hit = top->childAt(x, y);
    ViewMirror* mirror = hit != nullptr ? GuiWindows::MirrorOf(hit) : nullptr;
    // A hit that leads to the window's own mirror is no view and gives "", like a miss.
    if (mirror == nullptr || mirror == GuiWindows::Find(window))
        return "";
    return mirror->Snapshot().name;
}

// True means the click was sent, not that the control acted on it; a disabled control is not ruled
// out here.
bool Click(BWindow* window, const char* view_name)
{
    ViewMirror* mirror = nullptr;
    QWidget* widget = input_widget(window, view_name, &mirror);
    if (widget == nullptr)
        return false;
    QPoint where = widget->rect().center();
    // A check box reacts only on its box and label, so in a wide one the widget's centre can lie
    // past the label, where a click does nothing.
    if (auto* box = dynamic_cast<kit_internal::CheckBoxMirror*>(mirror))
        where = box->ClickPoint();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, where);
    settle(window);
    return true;
}

// Each character becomes its own key press and release, and the wait comes once, after the last.
// Empty text just moves the focus and returns true.
bool TypeText(BWindow* window, const char* view_name, const std::string& utf8_text)
{
    QWidget* widget = input_widget(window, view_name);
    if (widget == nullptr || !widget->isEnabled())
        return false;
    focus_field(widget);
    for (char32_t code : QString::fromUtf8(utf8_text.c_str()).toUcs4())
        type_character(widget, code);
    settle(window);
    return true;
}

bool PressKey(BWindow* window, const char* view_name, Key key)
{
    QWidget* widget = input_widget(window, view_name);
    if (widget == nullptr)
        return false;
    focus_field(widget);
    QTest::keyClick(widget, qt_key(key));
    settle(window);
    return true;
}

bool PressShiftKey(BWindow* window, const char* view_name, Key key)
{
    QWidget* widget = input_widget(window, view_name);
    if (widget == nullptr)
        return false;
    focus_field(widget);
    QTest::keyClick(widget, qt_key(key), Qt::ShiftModifier);
    settle(window);
    return true;
}

bool ClearText(BWindow* window, const char* view_name)
{
    QWidget* widget = input_widget(window, view_name);
    if (widget == nullptr || !widget->isEnabled())
        return false;
    focus_field(widget);
    // Select-all and Backspace go in as keys, so the field sees a user's edit; setting its text
    // from code would not raise Qt's edited signal.
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(widget, Qt::Key_Backspace);
    settle(window);
    return true;
}

std::string FocusedView(BWindow* window)
{
    QWidget* top = window_widget(window);
    if (top == nullptr)
        return {};
    // The focus may be on an inner, unnamed part of a view's widget, so the walk goes up to the
    // nearest named ancestor. It stops below the window, whose own name is not a view's.
    for (QWidget* w = top->focusWidget(); w != nullptr && w != top; w = w->parentWidget()) {
        if (!w->objectName().isEmpty())
            return w->objectName().toStdString();
    }
    return {};
}

bool PressShortcut(BWindow* window, const char* view_name, uint32 key, uint32 modifiers)
{
    QWidget* widget = input_widget(window, view_name);
    if (widget == nullptr)
        return false;
    focus_field(widget);
    // The kit's key and modifiers are translated to Qt's form; a shortcut is one combination, so
    // the first of the sequence is the one pressed.
    const QKeyCombination keys = kit_internal::KitKeySequence(key, modifiers)[0];
    QTest::keyClick(widget, keys.key(), keys.keyboardModifiers());
    settle(window);
    return true;
}

std::vector<std::string> OpenContextMenuLabels()
{
    std::vector<std::string> labels;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr)
        return labels;
    // Separators are actions too and take a place in the list, so an index here is the index
    // PickContextMenuItem expects.
    for (QAction* action : menu->actions())
        labels.push_back(plain_text(action));
    return labels;
}

bool PickContextMenuItem(BWindow* window, int item_index)
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || item_index < 0 || item_index >= menu->actions().size())
        return false;
    QAction* action = menu->actions().at(item_index);
    // A disabled item is not clicked and the menu stays open.
    if (!action->isEnabled())
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    settle(window);
    return true;
}

std::string ClipboardText()
{
    kit_internal::DrainGui();
    QClipboard* board = QGuiApplication::clipboard();
    return board != nullptr ? board->text().toStdString() : std::string();
}

bool PickMenuItem(BWindow* window, const char* menu_bar_name, int title_index, int item_index)
{
    auto* mirror = dynamic_cast<kit_internal::MenuBarMirror*>(view_mirror(window, menu_bar_name));
    QMenuBar* bar = mirror != nullptr ? mirror->Bar() : nullptr;
    if (bar == nullptr || !bar->isVisible() || title_index < 0 ||
        title_index >= bar->actions().size())
        return false;
    activate(bar->window());
    QAction* title = bar->actions().at(title_index);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(title).center());
    // Guarded, since the event loop runs below and the menu may be deleted meanwhile; the pointer
    // then turns null and the later checks fail cleanly.
    QPointer<QMenu> menu = title->menu();
    if (!bar->isEnabled() || !title->isEnabled())
        return false;  // the click went nowhere: a disabled bar or title does not open
    if (menu == nullptr) {
        settle(window);
        return true;  // a plain item on the bar: the click picked it
    }
    if (!RunGuiUntil([&] { return menu && menu->isVisible(); }, 2000))
        return false;
    const QList<QAction*> items = menu->actions();
    // The menu is closed before failing, because an open popup would take the input meant for the
    // next step. Separators count in `item_index`.
    if (item_index < 0 || item_index >= items.size() || !items.at(item_index)->isEnabled()) {
        menu->close();
        return false;
    }
    const QPoint where = menu->actionGeometry(items.at(item_index)).center();
    // The pointer travels to the item first: a menu ignores a release where it opened.
    for (int step = 0; step < 8; ++step) {
        QMouseEvent move(QEvent::MouseMove, where, menu->mapToGlobal(where), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(menu, &move);
    }
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, where);
    // Picking an item normally closes the menu. This covers a click that left it open, and the
    // guard covers a menu deleted by what the item did.
    if (menu && menu->isVisible())
        menu->close();
    settle(window);
    return true;
}

// Reads the labels without opening the menu. An empty list stands both for a menu without items
// and for no menu at that index.
std::vector<std::string> MenuItemLabels(BWindow* window, const char* menu_bar_name, int title_index)
{
    std::vector<std::string> labels;
    auto* mirror = dynamic_cast<kit_internal::MenuBarMirror*>(view_mirror(window, menu_bar_name));
    QMenu* menu = mirror != nullptr ? mirror->MenuAt(title_index) : nullptr;
    if (menu == nullptr)
        return labels;
    for (const QAction* action : menu->actions())
        labels.push_back(plain_text(action));
    return labels;
}

// Visible in Qt's sense: a window covered by others, or minimized, still counts.
bool IsOnScreen(BWindow* window)
{
    QWidget* top = window_widget(window);
    return top != nullptr && top->isVisible();
}

std::string ShownTitle(BWindow* window)
{
    QWidget* top = window_widget(window);
    return top != nullptr ? top->windowTitle().toStdString() : "";
}

// The content area without the window manager's border and title bar; ShownOuterFrame includes
// them. Both give a default BRect when the window has no widget.
BRect ShownFrame(BWindow* window)
{
    QWidget* top = window_widget(window);
    return top != nullptr ? kit_internal::ToUnitRect(top->geometry()) : BRect();
}

BRect ShownOuterFrame(BWindow* window)
{
    QWidget* top = window_widget(window);
    return top != nullptr ? kit_internal::ToUnitRect(top->frameGeometry()) : BRect();
}

BRect ScreenFrame(BWindow* window)
{
    QWidget* top = window_widget(window);
    QScreen* screen = top != nullptr ? top->screen() : nullptr;
    // The available area leaves out what the desktop reserves, such as a task bar or panel.
    return screen != nullptr ? kit_internal::ToUnitRect(screen->availableGeometry()) : BRect();
}

bool HasCloseControl(BWindow* window)
{
    QWidget* top = window_widget(window);
    return top != nullptr && top->windowFlags().testFlag(Qt::WindowCloseButtonHint);
}

bool HasZoomControl(BWindow* window)
{
    QWidget* top = window_widget(window);
    return top != nullptr && top->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
}

bool IsResizable(BWindow* window)
{
    QWidget* top = window_widget(window);
    // A fixed size is one whose minimum equals its maximum. One free dimension is enough: a
    // minimum of 200x100 with a maximum of 200x600 is resizable.
    return top != nullptr && top->minimumSize() != top->maximumSize();
}

// Goes through Qt's close event, as the title bar's close button does, so the window may decline.
// There is no settling here; a caller that needs the outcome must wait for it.
void RequestClose(BWindow* window)
{
    if (QWidget* top = window_widget(window))
        top->close();
}

void DropPaths(BWindow* window, const std::vector<std::string>& paths)
{
    QWidget* top = window_widget(window);
    if (top == nullptr)
        return;
    // A file manager's drop: a text/uri-list of percent-encoded bytes, so a name that is not
    // valid UTF-8 arrives as it is.
    QMimeData data;
    QByteArray uri_list;
    for (const std::string& path : paths)
        uri_list += "file://" + QByteArray::fromStdString(path).toPercentEncoding("/") + "\r\n";
    data.setData("text/uri-list", uri_list);
    const QPoint where = top->rect().center();
    // Drag and drop begins with an enter event, and the window's answer to it decides whether a
    // drop follows. Both events are sent synchronously, so `data` on the stack outlives their use.
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(top, &enter);
    if (!enter.isAccepted())
        return;
    QDropEvent drop(QPointF(where), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(top, &drop);
}

bool Grab(BWindow* window, const char* png_path)
{
    QWidget* top = window_widget(window);
    // The widget is rendered into an image, not copied from the screen, so windows lying over it
    // do not show. False also when the file cannot be written.
    return top != nullptr && png_path != nullptr &&
           top->grab().save(QString::fromUtf8(png_path), "PNG");
}

std::vector<std::string> OnScreenWindowTitles()
{
    kit_internal::DrainGui();
    std::vector<std::string> titles;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Menus and tooltips are top-level widgets in Qt as well and are left out; dialogs stay
        // in.
        if (widget->isVisible() && widget->windowType() != Qt::Popup &&
            widget->windowType() != Qt::ToolTip)
            titles.push_back(widget->windowTitle().toStdString());
    }
    return titles;
}

void SetAlertAutoAnswer(std::optional<int32> button_index)
{
    kit_internal::AlertLog::SetAutoAnswer(button_index);
}

std::vector<AlertInfo> TakeAnsweredAlerts()
{
    return kit_internal::AlertLog::Take();
}

std::vector<AlertInfo> OpenAlerts()
{
    kit_internal::DrainGui();
    std::vector<AlertInfo> infos;
    for (kit_internal::AlertDialog* dialog : kit_internal::AlertDialog::Open())
        infos.push_back(dialog->Info());
    return infos;
}

bool PressAlertButton(int32 button_index, int timeout_ms)
{
    // The condition drains the GUI on each poll, so an alert still queued by another thread gets
    // its chance to open before the list is read.
    if (!RunGuiUntil(
            [] {
                kit_internal::DrainGui();
                return !kit_internal::AlertDialog::Open().empty();
            },
            timeout_ms))
        return false;
    // With several alerts open, the last in the list is pressed. An index without a button returns
    // false and leaves the alert open.
    kit_internal::AlertDialog* dialog = kit_internal::AlertDialog::Open().back();
    QPushButton* button = dialog->Button(button_index);
    if (button == nullptr)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

void RunOnGuiSoon(std::function<void()> fn)
{
    // The application object must exist first, as it is the receiver that places the call on the
    // GUI thread.
    EnsureGui();
    // Queued even when called on the GUI thread, so `fn` never runs inside this call, only once
    // the event loop turns.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

// Stays in force for the whole process until called again with false.
void SetThreadSpawnRefused(bool refused)
{
    kit_internal::ThreadRegistry::RefuseSpawns(refused);
}

void StartStallMonitor()
{
    EnsureGui();
    // The timer is made once and reused by later runs; the application object owns it.
    if (stall_timer == nullptr) {
        stall_timer = new QTimer(QCoreApplication::instance());
        stall_timer->setInterval(5);
        QObject::connect(stall_timer, &QTimer::timeout, [] {
            const qint64 now = stall_clock.elapsed();
            // A tick is due every 5 ms and comes late when the GUI thread is busy, so the gap
            // shows the stall. Ticks at 5, 10 and 130 ms give a worst gap of 120.
            stall_worst_ms = std::max(stall_worst_ms, now - stall_last_ms);
            stall_last_ms = now;
        });
    }
    stall_clock.start();
    stall_last_ms = 0;
    stall_worst_ms = 0;
    stall_timer->start();
}

double StopStallMonitor()
{
    // Never started: 0. After a real run even an idle GUI gives around the timer's interval, not
    // 0.
    if (stall_timer == nullptr)
        return 0.0;
    stall_timer->stop();
    const qint64 now = stall_clock.elapsed();
    // The time since the last tick counts too, or a stall lasting right up to the stop would be
    // missed: last tick at 100 ms, stop at 180 ms, gap 80.
    stall_worst_ms = std::max(stall_worst_ms, now - stall_last_ms);
    return static_cast<double>(stall_worst_ms);
}

}  // namespace kit_testing
