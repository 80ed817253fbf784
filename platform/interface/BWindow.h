#pragma once
// A window: a looper with its own thread (started by the first Show()) and a tree of views.
// The kit objects hold the window's state; a Qt window on the GUI thread mirrors it. The GUI
// thread never takes a window's lock: it receives queued updates and sends the user's input
// back to the window's thread as messages, in the order the user gave it. Files and folders
// dropped on any window reach the application as one B_REFS_RECEIVED ("refs", in drop order).

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/appkit/BLooper.h"
#include "platform/interface/BRect.h"

class BMessage;
class BView;

namespace kit_internal {
class MirrorSlot;
class WindowAccess;
}  // namespace kit_internal

enum window_type {
    B_UNTYPED_WINDOW = 0,
    B_TITLED_WINDOW = 1,
    B_MODAL_WINDOW = 3,
    B_DOCUMENT_WINDOW = 11,
    B_BORDERED_WINDOW = 20,
    B_FLOATING_WINDOW = 21,
};

// Window flags.
constexpr uint32 B_NOT_MOVABLE = 0x00000001;
constexpr uint32 B_NOT_RESIZABLE = 0x00000002;
constexpr uint32 B_NOT_H_RESIZABLE = 0x00000004;
constexpr uint32 B_NOT_V_RESIZABLE = 0x00000008;
constexpr uint32 B_WILL_ACCEPT_FIRST_CLICK = 0x00000010;
constexpr uint32 B_NOT_CLOSABLE = 0x00000020;
constexpr uint32 B_NOT_ZOOMABLE = 0x00000040;
constexpr uint32 B_NOT_MINIMIZABLE = 0x00004000;

constexpr uint32 B_CURRENT_WORKSPACE = 0;
constexpr uint32 B_ALL_WORKSPACES = 0xffffffff;

class BWindow : public BLooper {
  public:
    // `frame` is the content area in screen coordinates (units; see the kit's unit scale).
    BWindow(BRect frame, const char* title, window_type type, uint32 flags,
            uint32 workspace = B_CURRENT_WORKSPACE);
    ~BWindow() override;  // deletes every child view

    // The first Show() starts the window's thread; every Show()/Hide() puts the Qt window on or
    // off screen. Callable from any thread.
    void Show();
    void Hide();
    bool IsHidden() const;
    // The changes made to the window's views so far show at once instead of at the GUI's next
    // tick, which paces a stream of changes (the last rows of a search). Callable from any
    // thread, without the lock.
    void Flush();
    // Brings the shown window to the front and gives it the focus, restoring it first when it
    // was minimised. Callable from any thread.
    void Activate(bool active = true);

    // Adds a view at the top level of the window; the window owns it from then on. Later
    // siblings lie above earlier ones, except that menu bars always lie above other views.
    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);  // the caller owns the view again
    BView* ChildAt(int32 index) const;
    int32 CountChildren() const;
    // Depth-first search of the whole view tree by view name; null when none matches.
    BView* FindView(const char* name) const;

    // Posts a copy of `message` to the window whenever the user types `key` (a character, or
    // B_ENTER, B_ESCAPE, B_TAB) with exactly `modifiers` (B_COMMAND_KEY, B_SHIFT_KEY, ...) while
    // the window is active, whichever of its views has the focus. The window owns the message.
    void AddShortcut(uint32 key, uint32 modifiers, BMessage* message);

    // Tab goes through `views` in this order, the last leading back round to the views that
    // came after it before; views left out keep their places. Views in no window, or in another
    // one, are skipped. Call it once the views are in the window (a view added later takes its
    // place at the end). Callable from any thread.
    void SetTabOrder(const std::vector<BView*>& views);

    void SetTitle(const char* title);
    const char* Title() const { return title_.c_str(); }
    BRect Frame() const;   // screen coordinates
    BRect Bounds() const;  // the frame moved to the origin
    void MoveTo(float x, float y);
    void ResizeTo(float width, float height);
    uint32 Flags() const { return flags_; }
    window_type Type() const { return type_; }

    // B_QUIT_REQUESTED from the user (the window manager's close control or shortcut) reaches
    // the window as a message and is answered here; a window with B_NOT_CLOSABLE never receives
    // it from the user. Default: true (the window quits and is deleted).
    bool QuitRequested() override;
    void Quit() override;

    void DispatchMessage(BMessage* message, BHandler* handler) override;
    void MessageReceived(BMessage* message) override;

    // Called on the window's thread, locked, after the user resized the window.
    virtual void FrameResized(float new_width, float new_height);

  protected:
    friend class BView;
    std::vector<BView*> children_;  // owned; guarded by the window lock

  private:
    friend class kit_internal::WindowAccess;
    // Kit plumbing (platform/interface/internal/README.md): giving views their mirrors as they
    // enter the window and taking them away as they leave, and the window's own input. Window
    // locked.
    void AttachView(BView* view);
    void DetachView(BView* view);
    void PostRestack(BView* parent);  // null: the top level
    void HandleWindowInput(BMessage* input);
    void HandleViewInput(uint64 token, BMessage* input);
    static void FollowResize(const std::vector<BView*>& children, float dw, float dh);

    std::string title_;
    BRect frame_;  // guarded by the window lock
    window_type type_;
    uint32 flags_;
    // Written with the window locked (Show/Hide); read by IsHidden from any thread.
    std::atomic<bool> hidden_{true};
    // The Qt window's mirror; shared with the queued updates that address it.
    std::shared_ptr<kit_internal::MirrorSlot> slot_;
    // Every view in the window by its slot token, for input from the GUI. Guarded by the lock.
    std::unordered_map<uint64, BView*> views_by_token_;
    // The messages of AddShortcut, by the index the mirror sends back. Guarded by the lock.
    std::vector<std::unique_ptr<BMessage>> shortcuts_;
};
