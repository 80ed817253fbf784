#pragma once
// The GUI side of a BWindow: the top-level Qt widget, its title, flags, frame and visibility, and
// the window manager's requests (close, resize, move, drop) sent back to the window's thread.
// Top-level views' mirrors are its children. GUI thread only, after construction.

#include <QMargins>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <string>
#include <vector>

#include "platform/interface/internal/ViewMirror.h"

class BWindow;

namespace kit_internal {

// Input codes a window mirror sends to its window.
constexpr uint32 kWindowMovedOrResized = '_WMR';  // "x", "y", "width", "height": pixels
constexpr uint32 kWindowShortcutTyped = '_WSC';   // "index" (int32): which AddShortcut

class WindowMirror : public ViewMirror {
  public:
    // `key` names the kit window for GuiWindows; never dereferenced.
    WindowMirror(const BWindow* key, std::string title, uint32 flags, int32 type);
    ~WindowMirror() override;

    QWidget* CreateWidget(QWidget* parent) override;
    void ApplyFrame(BRect frame) override;
    void ApplyHidden(bool hidden) override;

    void ApplyTitle(const std::string& title);
    // Restores a minimised window, raises it and asks for the focus.
    void ApplyActivate();
    // Makes `key` with `modifiers` (kit codes) send the window its shortcut `index`.
    void ApplyShortcut(uint32 key, uint32 modifiers, int32 index);
    // Chains the focus of the views in `chain` (their input widgets), in this order.
    void ApplyTabOrder(const std::vector<std::shared_ptr<MirrorSlot>>& chain);
    // The button that answers Enter (null: none).
    void SetDefaultButton(QPushButton* button);

    // From the widget's event handlers.
    void UserClose();
    void UserGeometry(const QRect& geometry);
    void UserDrop(const std::vector<std::string>& paths);
    // Keeps a shown window wholly on its screen, telling the kit where it went.
    void KeepOnScreen();
    bool PressDefaultButton();

    bool Closable() const;
    const BWindow* Key() const { return key_; }

  private:
    const BWindow* key_;  // not owned, never dereferenced
    std::string title_;
    uint32 flags_;
    int32 type_;
    QRect kit_geometry_;  // the geometry last set from the kit, to tell the user's changes apart
    QPointer<QPushButton> default_button_;
};

// Where a window whose content area is `content` goes so that all of it, its frame (`frame`
// around the content) included, lies inside `available` (a screen's usable area): moved no more
// than it takes; when it is larger than the screen, shrunk to fit if `resizable`, else placed at
// the screen's top left.
QRect FitOnScreen(const QRect& content, const QMargins& frame, const QRect& available,
                  bool resizable);

// The mirror of the window that holds `mirror` (walking up the parents), or null.
WindowMirror* WindowMirrorOf(ViewMirror* mirror);

}  // namespace kit_internal
