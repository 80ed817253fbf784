#pragma once
// The GUI-side counterpart of a kit view: owns the view's Qt widget(s) and applies queued updates.
//
// Life of a mirror (every mirror, the outline list's included, keeps to it):
//  1. Attach (kit thread, window locked): when a view enters a window, the kit calls the view's
//     BView::MakeMirror() for it and each descendant, parents first. MakeMirror copies whatever
//     state the widget needs into the new mirror object (plain values, shared_ptrs; no Qt calls,
//     no widgets yet). The kit then calls Init() with the common state and posts the build.
//  2. Build (GUI thread): the kit calls Build(parent mirror), which calls CreateWidget(parent
//     widget); the base then names the widget after the view (QObject::objectName), applies frame,
//     colour and visibility, and tells the parent mirror (ChildBuilt). The mirror goes into the
//     view's MirrorSlot.
//  3. Updates (kit thread → GUI): a kit view changes its own state under the window lock, then
//     posts what the widget must show with PostToMirror<ConcreteMirror>(view, closure). The closure
//     captures values and runs on the GUI thread, in order with every other kit update, only if the
//     mirror exists and is a ConcreteMirror.
//  4. Input (GUI → kit thread): a mirror reacting to a Qt signal or event calls SendInput(message).
//     The message is queued to the view's window, in order with all other input and messages,
//     naming the view by its slot token; on the window's thread, with the window locked, the kit
//     finds the view by token (dropping input for a view that has left the window) and calls
//     BView::HandleMirrorInput(message) before anything else sees it. The view checks its own kit
//     state there (a disabled control ignores input) and acts: sets its value, Invoke()s, ...
//     Input codes are private to each view class; use codes starting with '_' to stay clear of
//     application codes.
//  5. Detach / destruction (kit thread): the kit posts ResetMirror for the view's subtree,
//     children first; the mirror's destructor deletes its widget on the GUI thread.
//
// Geometry: frames are kit units; ApplyFrame maps them to pixels with the kit scale
// (KitUnits.h) in the parent widget's coordinates. The kit computes resizing-mode following on
// its side and posts every changed frame, so widgets need no Qt layouts.

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/appkit/BMessage.h"
#include "platform/interface/BRect.h"
#include "platform/interface/BView.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/internal/GuiQueue.h"
#include "platform/interface/internal/MenuSnapshot.h"
#include "platform/interface/internal/MirrorSlot.h"

namespace kit_internal {

class LooperCore;

// Input from a view's context menu: "item" (int64) names the picked item by its id.
constexpr uint32 kInputContextMenuPicked = '_ICM';

// What every mirror knows of its view, copied at attach on the kit thread.
struct ViewSnapshot {
    uint64 token = 0;
    std::string name;
    BRect frame;  // in the parent's coordinates, units
    bool hidden = false;
    rgb_color view_color{216, 216, 216, 255};
    bool fixed_font = false;                  // the kit's fixed-pitch font instead of its plain one
    std::vector<MenuItemState> context_menu;  // the view's context menu; none when empty
    bool focused = false;                     // the view was made its window's focus
    std::string accessible_name;              // BView::SetAccessibleName; "" for none
    std::shared_ptr<LooperCore> window;       // the window's looper: where SendInput goes
};

class ViewMirror {
  public:
    ViewMirror();
    virtual ~ViewMirror();  // GUI thread: deletes the widget unless Qt already did
    ViewMirror(const ViewMirror&) = delete;
    ViewMirror& operator=(const ViewMirror&) = delete;

    // Kit thread, before the mirror is posted.
    void Init(ViewSnapshot snapshot) { snapshot_ = std::move(snapshot); }
    // GUI thread, once. `parent` is the parent view's mirror (or the window's); it outlives this.
    void Build(ViewMirror* parent);

    // GUI thread, from Build: creates this mirror's widget as a child of `parent` and returns it.
    // The base class keeps it (Widget()) and deletes it with the mirror.
    virtual QWidget* CreateWidget(QWidget* parent) = 0;

    // GUI thread. The outermost widget of the view (null before Build or after Qt deleted it).
    QWidget* Widget() const { return widget_.data(); }
    // Where the widgets of child views go. Default: Widget().
    virtual QWidget* ChildContainer() const;
    // Where Click/TypeText/PressKey deliver their events. Default: Widget().
    virtual QWidget* InputWidget() const;

    // GUI thread, applied by the kit. Overrides call the base first.
    virtual void ApplyFrame(BRect frame);
    virtual void ApplyHidden(bool hidden);
    virtual void ApplyViewColor(rgb_color color);
    virtual void ApplyFont(bool fixed);
    // The items of the view's context menu, opened by a right click (or the menu key) on
    // InputWidget(); none: the widget's own behaviour.
    void ApplyContextMenu(std::vector<MenuItemState> items);
    // The name InputWidget() is read by; "" leaves it to the widget (a text control names its
    // field after its label).
    virtual void ApplyAccessibleName(const std::string& name);
    // Gives InputWidget() the keyboard focus (when its window is active, or once it is).
    virtual void ApplyFocus();

    // GUI thread. A parent mirror may place a child's widget differently (a scroll view puts its
    // target over its own interior) and adjust it once built.
    virtual QRect ChildGeometry(const ViewMirror& child, const QRect& proposed) const;
    virtual void ChildBuilt(ViewMirror& child);

    // GUI thread. Queues `input` to the view's window (see 4. above). False once the window has
    // gone.
    bool SendInput(const BMessage& input) const;

    const ViewSnapshot& Snapshot() const { return snapshot_; }
    ViewMirror* ParentMirror() const { return parent_; }
    BRect Frame() const { return snapshot_.frame; }

  protected:
    // The frame in pixels in the parent widget's coordinates, after the parent's adjustment.
    QRect PixelGeometry() const;

  private:
    void ShowContextMenu(const QPoint& global_position);

    ViewSnapshot snapshot_;  // GUI thread after Init
    QPointer<QWidget> widget_;
    ViewMirror* parent_ = nullptr;  // not owned; destroyed after this
};

// Kit thread, window locked. Posts `apply(M&)` to the mirror in `slot`, run on the GUI thread in
// order with every other update, only if that mirror exists and is an M.
template <class M, class F>
void PostToMirror(const std::shared_ptr<MirrorSlot>& slot, F&& apply)
{
    PostToGui([slot, apply = std::forward<F>(apply)]() mutable {
        if (auto* mirror = dynamic_cast<M*>(slot->Mirror()))
            apply(*mirror);
    });
}

// The same for a view's mirror; nothing when the view is in no window (its mirror will be made
// from its state when it is attached).
template <class M, class F>
void PostToMirror(const BView& view, F&& apply)
{
    if (view.Window() == nullptr)
        return;
    PostToMirror<M>(view.Slot(), std::forward<F>(apply));
}

}  // namespace kit_internal
