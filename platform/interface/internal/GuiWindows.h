#pragma once
// The GUI thread's index of the windows' mirrors, keyed by the kit window's address. The address
// is only a key here, never dereferenced: the GUI thread does not read kit objects.
// Used by kit_testing to find the widgets behind a window and its views.

#include <string>
#include <vector>

class BWindow;
class QWidget;

namespace kit_internal {

class ViewMirror;
class WindowMirror;

class GuiWindows {
  public:
    // GUI thread. Registered when the window's mirror is built, removed when it is destroyed.
    static void Add(const BWindow* window, WindowMirror* mirror);
    static void Remove(const BWindow* window);

    // GUI thread. Null when the window has no mirror (not built yet, or gone).
    static WindowMirror* Find(const BWindow* window);
    // GUI thread. The mirror of the first view named `name` in a depth-first walk of the window's
    // widgets, or null. Call kit_testing::FlushGui first to see every update posted so far.
    static ViewMirror* FindView(const BWindow* window, const char* name);
    // GUI thread. The mirror whose widget is `widget` or, failing that, the nearest ancestor's.
    static ViewMirror* MirrorOf(QWidget* widget);
};

}  // namespace kit_internal
