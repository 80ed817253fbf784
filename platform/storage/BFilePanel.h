#pragma once
// A panel for choosing files or folders, built from the kit's own window and views (its window
// holds a first child view with the panel's controls, among them a view named "cancel button").
// Built hidden; Show() opens it. A choice reaches the target (by default be_app) as the panel's
// message (by default B_REFS_RECEIVED) with the chosen entries in "refs".

#include <functional>
#include <memory>

#include "platform/storage/entry_ref.h"
#include "platform/support/SupportDefs.h"

class BLooper;
class BMessage;
class BWindow;

enum file_panel_mode { B_OPEN_PANEL = 0, B_SAVE_PANEL = 1 };
enum file_panel_button { B_CANCEL_BUTTON = 0, B_DEFAULT_BUTTON = 1 };

// Node flavours that the panel lets the user choose.
constexpr uint32 B_FILE_NODE = 0x01;
constexpr uint32 B_SYMLINK_NODE = 0x02;
constexpr uint32 B_DIRECTORY_NODE = 0x04;

class BRefFilter;

namespace kit_internal {
class FilePanelWindow;
class PanelLifeline;
}  // namespace kit_internal

class BFilePanel {
  public:
    // `target` null: the application. `start_directory` null: the user's home directory.
    // `message` (owned; null: B_REFS_RECEIVED).
    BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BLooper* target = nullptr,
               const entry_ref* start_directory = nullptr, uint32 node_flavors = 0,
               bool allow_multiple_selection = true, BMessage* message = nullptr,
               BRefFilter* filter = nullptr, bool modal = false, bool hide_when_done = true);
    // Quits the panel's window if it still exists; safe after the application has quit. Hooks
    // stop here, but a subclass's own part is already gone by then: delete a subclass whose
    // hooks use its members only once no hook can be running (the application has quit, or the
    // window has been waited for).
    virtual ~BFilePanel();
    BFilePanel(const BFilePanel&) = delete;
    BFilePanel& operator=(const BFilePanel&) = delete;

    void Show();  // from any thread
    void Hide();
    bool IsShowing() const;
    BWindow* Window() const;

    void SetButtonLabel(file_panel_button button, const char* label);
    void SetPanelDirectory(const char* path);
    void GetPanelDirectory(entry_ref* ref) const;

    // Walk the current selection: Rewind, then GetNextSelectedRef until it fails.
    void Rewind();
    status_t GetNextSelectedRef(entry_ref* ref);

    // Called on the panel window's thread, locked, each time the selection changes.
    virtual void SelectionChanged();
    // Called when the panel hides, on its window's thread.
    virtual void WasHidden();

  private:
    // Runs `fn` with the panel's window locked by the calling thread; false (and `fn` not run)
    // once the window has gone. Nests inside a hook, which already holds the lock.
    bool WithLockedWindow(const std::function<void(kit_internal::FilePanelWindow*)>& fn) const;
    // Posts to the panel's window unless it has gone. Never waits for the window's lock.
    void PostToWindow(const BMessage& message) const;

    // Owned by the kit as a looper from construction on; quits with the application or with this
    // object, whichever goes first. Set once by the constructor; dereferenced only while pinned.
    kit_internal::FilePanelWindow* window_;
    // Shared with the window: tells whether it still exists. Const after construction.
    std::shared_ptr<kit_internal::PanelLifeline> lifeline_;
};
