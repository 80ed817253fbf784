#pragma once
// Test and benchmark support: drives and inspects the Qt widgets behind kit objects the way a
// user would, without test code touching Qt. Every function here is called on the main thread
// (the GUI thread) unless it says otherwise; those that wait keep the GUI running meanwhile.
//
// It lives in its own library, trovex_kit_testing, which only tests and benchmarks link: the
// program itself holds none of it. It reads what the widgets show from the widgets and the
// kit's mirrors; the kit has no hook for it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/interface/BRect.h"
#include "platform/interface/internal/AlertTexts.h"
#include "platform/support/SupportDefs.h"
#include "platform/text/RowTextLayout.h"

class BLooper;
class BWindow;

namespace kit_testing {

// Creates the GUI side of the kit (the Qt application object) if it does not exist yet. A
// BApplication does this itself; tests that make windows without one call it first.
void EnsureGui();

// Runs the GUI's events on the calling (main) thread until `done()` holds or `timeout_ms` has
// passed; returns done(). `done` is evaluated on the main thread between events.
bool RunGuiUntil(const std::function<bool()>& done, int timeout_ms = 10000);

// Returns once every kit update queued so far, from any thread, has reached the widgets,
// including the outline lists' pending batches.
void FlushGui();

// Returns once `looper` has handled every message posted to it before the call (and, when
// called on the main thread, runs the GUI meanwhile). False on timeout or when the looper is gone.
bool WaitForLooper(BLooper* looper, int timeout_ms = 10000);

// What a widget shows. Views are found by their kit name in the window's view tree.
struct WidgetInfo {
    bool exists = false;
    bool visible = false;  // the widget and every ancestor shown
    bool enabled = false;
    bool checked = false;  // check boxes
    std::string text;      // a button's or check box's label, a text field's text, a menu's title
    std::string label;     // a text control's label
    int x = 0, y = 0, width = 0, height = 0;  // pixels, in the window's coordinates
    bool label_fits = true;     // the whole label/text shows at the widget's font and size
    std::string font_family;    // the family of the widget's font
    bool focused = false;       // the widget (or a part of it) has the keyboard focus
    std::string selected_text;  // a text field's selected text
};
WidgetInfo Inspect(BWindow* window, const char* view_name);
// The widget at a point of the window (pixels, window coordinates): its kit view name, or "".
std::string ViewNameAt(BWindow* window, int x, int y);

// The kit name of the view whose widget has the keyboard focus in the window (the one Tab and
// typing go to once the window is active), or "" when none has.
std::string FocusedView(BWindow* window);

// Real input, delivered to the widget as mouse and key events. Each returns once the window's
// thread has handled what the input sent it (or an alert has opened, or the window has gone, or
// ten seconds have passed), so the caller sees its effect on the window's state.
bool Click(BWindow* window, const char* view_name);
bool TypeText(BWindow* window, const char* view_name, const std::string& utf8_text);
enum class Key {
    Enter,
    Escape,
    Tab,
    Backspace,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Space,
    F10,
    Menu  // the context menu key
};
bool PressKey(BWindow* window, const char* view_name, Key key);
// The same with Shift held (Shift+F10).
bool PressShiftKey(BWindow* window, const char* view_name, Key key);
// Selects all text of a field and deletes it, as a user would.
bool ClearText(BWindow* window, const char* view_name);

// Types a shortcut at the view's widget (as PressKey does): `key` is a character or B_ENTER,
// B_ESCAPE, B_TAB, `modifiers` the kit's modifier bits (B_COMMAND_KEY, B_SHIFT_KEY, ...).
bool PressShortcut(BWindow* window, const char* view_name, uint32 key, uint32 modifiers);

// Context menus. OpenRowContextMenu right-clicks a shown row of an outline list (selecting it, as
// a right click does) and returns once its context menu is open; the others act on the open one.
bool OpenRowContextMenu(BWindow* window, const char* list_view_name, int shown_row);
std::vector<std::string> OpenContextMenuLabels();  // labels, each with "\t" and its shortcut if any
bool PickContextMenuItem(BWindow* window, int item_index);  // returns as Click does
// Where the open context menu is, in screen pixels; false when none is open. Waits a little for
// one to open (a key that opens it returns before the menu shows).
bool OpenContextMenuPosition(int* x, int* y);
// Closes the open context menu, if any, as Escape does.
void CloseContextMenu();
// The rectangle of a shown row of an outline list, in screen pixels; false for no such row.
bool ShownRowScreenRect(BWindow* window, const char* list_view_name, int shown_row, int* x, int* y,
                        int* width, int* height);

// Accessibility, as assistive tools (a screen reader) see it through Qt's accessible interfaces.
// EnableAccessibility records the events the kit's widgets send from then on (as a tool would get
// them); TakeAccessibleEvents hands over (and forgets) what was recorded.
void EnableAccessibility();
struct AccessibleInfo {
    bool exists = false;
    std::string role;  // Qt's name of the role: "Tree", "TreeItem", "StaticText", ...
    std::string name;
    int child_count = 0;
    bool focusable = false, focused = false, selected = false;
    bool expandable = false, expanded = false, collapsed = false;
};
// The accessible object of a view's widget, and its child at `index` (its children's order).
AccessibleInfo AccessibleOf(BWindow* window, const char* view_name);
AccessibleInfo AccessibleChild(BWindow* window, const char* view_name, int index);
// Which child of the view's object its focus is on, as a tool asks: -1 for none.
int AccessibleFocusChild(BWindow* window, const char* view_name);
struct AccessibleEventInfo {
    std::string event;  // Qt's name of the event: "Focus", "Selection", "NameChanged", "Alert", ...
    std::string role;   // of the object it is about
    std::string name;   // that object's name when the event was sent
    bool expanded = false;  // that object's state then
};
std::vector<AccessibleEventInfo> TakeAccessibleEvents();

// Palettes: the desktop's colours as a light or a dark desktop theme gives them, set for the whole
// application (every window follows).
void UseDarkPalette(bool dark);
// The contrast (WCAG) of what a view's widget draws against its fill: its widget is drawn, the
// colour that covers most of it taken as the fill, and the pixel that stands out most against it
// as the text. 1 when nothing is drawn on the fill.
double DrawnTextContrast(BWindow* window, const char* view_name);
// The least contrast (WCAG) of any text colour an outline list's rows use (plain, quieter,
// symbols) against the row's fill, on unselected and on selected rows, under the present palette.
double LeastRowTextContrast(BWindow* window, const char* list_view_name);

// The text on the desktop's clipboard.
std::string ClipboardText();

// Menus: opens the menu of a menu bar title and picks the item at `index` (returning as above).
bool PickMenuItem(BWindow* window, const char* menu_bar_name, int title_index, int item_index);
std::vector<std::string> MenuItemLabels(BWindow* window, const char* menu_bar_name,
                                        int title_index);

// Outline lists, as the Qt view holds them.
struct GuiRow {
    int level = 0;  // 0 for a top-level row
    std::string text;
    bool expanded = true;  // rows under it are shown
    bool checked = true;   // its check mark (BOutlineListView::SetCheckMarks)
};
// Every row the list's view holds, in row-position order (hidden rows included).
std::vector<GuiRow> GuiRows(BWindow* window, const char* list_view_name);
// How many rows the view holds now; cheap enough to ask between every GUI event.
int GuiRowCount(BWindow* window, const char* list_view_name);
// The rows the view shows, in order.
std::vector<GuiRow> ShownGuiRows(BWindow* window, const char* list_view_name);
bool ClickRow(BWindow* window, const char* list_view_name, int shown_row);
bool DoubleClickRow(BWindow* window, const char* list_view_name, int shown_row);
// Clicks the check box of a shown row; false when the list shows no check marks.
bool ClickRowCheckBox(BWindow* window, const char* list_view_name, int shown_row);
// Collapses or expands the row at that row position by clicking its disclosure control.
bool SetRowExpanded(BWindow* window, const char* list_view_name, int full_row, bool expanded);
// The list's vertical scroll bar: its position, its largest position and a page, in pixels.
struct ListScroll {
    int value = 0;
    int maximum = 0;
    int page = 0;
};
ListScroll ListScrollState(BWindow* window, const char* list_view_name);
// What the row at a shown position shows at the list's present width, as the painter lays it out
// (RowTextLayout.h); empty for no such row. And its tooltip, as plain text.
std::vector<RowRun> ShownRowLayout(BWindow* window, const char* list_view_name, int shown_row);
std::string RowToolTipText(BWindow* window, const char* list_view_name, int shown_row);

// Windows as the window manager sees them.
bool IsOnScreen(BWindow* window);
std::string ShownTitle(BWindow* window);
BRect ShownFrame(BWindow* window);  // in units, screen coordinates
// The same with the window manager's frame around it (title bar and borders).
BRect ShownOuterFrame(BWindow* window);
// The usable area of the screen the window is on, in units.
BRect ScreenFrame(BWindow* window);
bool HasCloseControl(BWindow* window);
bool HasZoomControl(BWindow* window);
bool IsResizable(BWindow* window);
// Sends the window manager's close request (the title bar's close control, a shortcut).
void RequestClose(BWindow* window);
// Drops file-system paths on the window, as a file manager's drag and drop would.
void DropPaths(BWindow* window, const std::vector<std::string>& paths);
// Writes a picture of the window as it is on screen to a PNG file.
bool Grab(BWindow* window, const char* png_path);
// The application's windows that are on screen (alerts and panels included), by title.
std::vector<std::string> OnScreenWindowTitles();

// Alerts. While an answer is set, every BAlert::Go records the alert and returns that button
// index at once without showing anything; std::nullopt restores real, modal alerts.
using AlertInfo = kit_internal::AlertTexts;
void SetAlertAutoAnswer(std::optional<int32> button_index);
std::vector<AlertInfo> TakeAnsweredAlerts();  // in the order they were shown
// Real alerts: the ones on screen now, and pressing a button of the frontmost one (waits up to
// timeout_ms for an alert to appear).
std::vector<AlertInfo> OpenAlerts();
bool PressAlertButton(int32 button_index, int timeout_ms = 10000);
// Runs `fn` on the GUI thread from inside the event loop, soon (for pressing an alert that a
// call on the main thread is about to block in).
void RunOnGuiSoon(std::function<void()> fn);

// While set, spawn_thread fails (B_NO_MEMORY) as when the system can make no more threads;
// loopers still get theirs.
void SetThreadSpawnRefused(bool refused);

// Measures how long the GUI thread goes without handling its events: a GUI-thread timer notes the
// longest gap between its ticks while started.
void StartStallMonitor();
double StopStallMonitor();  // the longest gap in milliseconds

}  // namespace kit_testing
