#pragma once
// The window of a BFilePanel: a folder's entries in an outline list, the folder's path in a text
// field the user can type into, a "Parent" button, and at the bottom right "Cancel" and the
// default button. It is built hidden and runs from construction on, so that the panel's owner can
// lock it at once; the user's close request hides it, and only the application's quit (or the
// panel object going) ends it.
//
// Threads: everything below runs on the window's thread or with the window locked, unless it
// says otherwise. The BFilePanel it belongs to talks to it through posted messages (which never
// wait) and, for answers, under the window's lock while holding a pin on the shared lifeline.

#include <memory>
#include <string>
#include <vector>

#include "platform/interface/BWindow.h"
#include "platform/storage/entry_ref.h"

class BButton;
class BFilePanel;
class BMessage;
class BOutlineListView;
class BStringItem;
class BTextControl;

namespace kit_internal {

class PanelLifeline;

class FilePanelWindow : public BWindow {
  public:
    // Requests from the panel object, posted to this window.
    static constexpr uint32 kMsgShowPanel = 'fpSw';
    static constexpr uint32 kMsgHidePanel = 'fpHd';

    // `panel` is not owned; `start_directory` is where the panel opens (tried first, then $HOME,
    // then "/"). `message` (may be null: B_REFS_RECEIVED) is what a choice sends to `target`
    // (null: the application).
    FilePanelWindow(BFilePanel* panel, std::shared_ptr<PanelLifeline> lifeline, BLooper* target,
                    const std::string& start_directory, uint32 node_flavors,
                    bool allow_multiple_selection, std::unique_ptr<BMessage> message,
                    bool hide_when_done);
    ~FilePanelWindow() override;

    // The panel object is going: no hook is called on it from now on. Locked.
    void DetachPanel();
    // The selection walk behind BFilePanel::Rewind/GetNextSelectedRef. Locked.
    void RewindSelection();
    status_t NextSelectedRef(entry_ref* ref);
    // The folder now listed. Locked.
    status_t GetDirectoryRef(entry_ref* ref) const;
    // Lists `folder` (a folder, or a link to one); false, with nothing changed, otherwise. Locked.
    bool SetDirectory(const std::string& folder) { return GoTo(folder); }
    // `button` is a file_panel_button. Locked.
    void SetButtonLabel(int32 button, const std::string& label);

    // The user's close request (a B_QUIT_REQUESTED message to this window) hides the panel; the
    // application's quit (which asks the hook itself, outside any message) ends it.
    bool QuitRequested() override;
    void MessageReceived(BMessage* message) override;

  private:
    struct Row {
        std::string name;
        bool is_folder = false;             // a folder, or a link that leads to one
        std::unique_ptr<BStringItem> item;  // shown in list_ while the row is listed
        uint64 id = 0;                      // no other row of this window ever had it
    };

    void BuildViews(bool allow_multiple_selection);
    // Lists `folder` afresh and makes it current, selecting the entry `select_name` if given.
    // False, with nothing changed, when the folder cannot be read.
    bool GoTo(const std::string& folder, const std::string& select_name = std::string());
    // The nearest folder, from `folder` up, that can be read ("/" at worst).
    static std::string NearestReadableFolder(const std::string& folder);
    void GoToTyped(const std::string& text);
    void GoToParent();
    void ShowPanel();
    void HidePanel();

    std::vector<int32> SelectedRows() const;
    entry_ref RefFor(const Row& row) const;
    // Tells the panel object, if the selection is not what it last heard.
    void NoteSelection();
    // Enters the folder at shown position `index`.
    void InvokeRow(int32 index);
    // The default button: sends what the node flavours allow, or enters a folder.
    void Choose();
    void Deliver(const std::vector<entry_ref>& refs);

    BFilePanel* panel_;  // not owned; null once the panel object is going
    const std::shared_ptr<PanelLifeline> lifeline_;
    BLooper* const target_;  // not owned; null: be_app
    const uint32 flavors_;
    const bool hide_when_done_;
    const std::unique_ptr<BMessage> message_;  // null: B_REFS_RECEIVED

    std::string folder_;                  // absolute path of the folder listed
    std::vector<Row> rows_;               // rows_[i] is row i of list_
    int32 cursor_ = 0;                    // the selection walk's next index
    std::vector<uint64> last_selection_;  // ids of the rows the panel object last heard of
    uint64 next_row_id_ = 1;

    // Views of this window, owned by it through the view tree.
    BTextControl* path_field_ = nullptr;
    BButton* parent_button_ = nullptr;
    BOutlineListView* list_ = nullptr;
    BButton* cancel_button_ = nullptr;
    BButton* default_button_ = nullptr;
};

}  // namespace kit_internal
