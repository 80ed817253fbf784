#pragma once
// A rectangular area of a window, in a tree of views. A view's state lives here and is guarded
// by its window's lock (before the view is in a window, only its creator touches it); the Qt
// widget that shows it lives on the GUI thread and is updated by queued, ordered updates.

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/BHandler.h"
#include "platform/interface/BFont.h"
#include "platform/interface/BRect.h"
#include "platform/interface/InterfaceDefs.h"

class BMenu;
class BMessage;
class BWindow;

namespace kit_internal {
class MirrorSlot;
class ViewMirror;
}  // namespace kit_internal

class BView : public BHandler {
  public:
    // `frame` is in the parent's coordinates.
    BView(BRect frame, const char* name, uint32 resizing_mode, uint32 flags);
    ~BView() override;  // deletes every child view

    // The parent owns `child` from then on and deletes it with itself.
    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);  // the caller owns the view again
    bool RemoveSelf();
    BView* ChildAt(int32 index) const;
    int32 CountChildren() const;
    BView* Parent() const { return parent_; }
    BWindow* Window() const { return window_; }
    BView* FindView(const char* name) const;  // this view or a descendant

    BRect Frame() const { return frame_; }  // in the parent's coordinates
    BRect Bounds() const;                   // the frame moved to the origin
    void MoveTo(float x, float y);
    void ResizeTo(float width, float height);
    uint32 ResizingMode() const { return resizing_mode_; }
    uint32 Flags() const { return flags_; }

    // The colour the kit fills the view with.
    void SetViewColor(rgb_color color);
    void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255)
    {
        SetViewColor(rgb_color{r, g, b, a});
    }
    rgb_color ViewColor() const { return view_color_; }

    // Makes the view the one that takes the keyboard in its window (now, or once the window is
    // active). A text control selects its text, so that typing replaces it. MakeFocus(false)
    // only forgets the request.
    void MakeFocus(bool focus = true);
    bool IsFocus() const { return focus_; }

    // The name assistive technology (a screen reader) reads the view by, for a view whose own
    // text does not say what it is for: a field without a label, a menu titled by a sign. ""
    // (the default) lets the widget name itself from what it shows.
    void SetAccessibleName(const char* name);
    const char* AccessibleName() const { return accessible_name_.c_str(); }

    // The font of the view's text; null counts as the plain font.
    void SetFont(const BFont* font);
    const BFont& Font() const { return font_; }

    void Show();
    void Hide();
    bool IsHidden() const { return hidden_; }

    // The menu a right click (or the menu key) on the view opens; the view owns it from then on
    // (null removes it). A picked item's message is posted to the view's window, after any
    // input the click itself gave (a list selects the row under the pointer first). Set it
    // before the menu's items change no more: later changes to the items are not shown.
    void SetContextMenu(BMenu* menu);
    // The context menu's items were changed (a label, a state): the menu shows them from then on.
    void ContextMenuChanged();
    BMenu* ContextMenu() const { return context_menu_.get(); }

    // Hooks, called on the window's thread with the window locked.
    virtual void AttachedToWindow();
    virtual void DetachedFromWindow();
    virtual void FrameResized(float new_width, float new_height);

    // Kit plumbing, for the kit's own view classes only (see platform/internal/). A view class
    // that needs its own kind of widget overrides MakeMirror; it is called on the thread that
    // attaches the view, snapshots the view's state, and the mirror it returns is built and used
    // on the GUI thread only.
    virtual std::unique_ptr<kit_internal::ViewMirror> MakeMirror() const;
    // The GUI-side counterpart of this view, shared with the queued updates that address it.
    const std::shared_ptr<kit_internal::MirrorSlot>& Slot() const { return slot_; }

  protected:
    friend class BWindow;
    // Kit plumbing: input the user gave this view's widget (a click, an edit), sent by its mirror
    // and handled on the window's thread with the window locked, in order with the window's other
    // messages, before MessageReceived sees anything. Default: ignores it.
    virtual void HandleMirrorInput(BMessage* input);

  private:
    void ContextMenuPicked(BMessage* input);  // window thread, locked
    void SetWindow(BWindow* window);          // on attach and detach, recursively
    // The parent's size changed by (dw, dh): moves and resizes this view as its resizing mode
    // says, and its children in turn.
    void FollowParent(float dw, float dh);
    void SetFrame(BRect frame);  // posts the new frame; children follow a size change

    std::shared_ptr<kit_internal::MirrorSlot> slot_;
    BRect frame_;
    uint32 resizing_mode_;
    uint32 flags_;
    rgb_color view_color_{216, 216, 216, 255};
    BFont font_ = BFont::kPlain;
    std::string accessible_name_;
    bool hidden_ = false;
    bool focus_ = false;       // asked for by MakeFocus; the user's focus changes are not followed
    BView* parent_ = nullptr;  // not owned
    BWindow* window_ = nullptr;     // not owned
    std::vector<BView*> children_;  // owned
    std::unique_ptr<BMenu> context_menu_;
};
