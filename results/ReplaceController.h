#pragma once
// The result window's replace: the replace bar (a "Replace with:" field and a "Replace…"
// button, hidden until asked for), the preview it gives the result list, the per-row choice (the
// list's check marks), the questions before a batch, the batch and the undo on a worker thread,
// and what the status line says of them.
//
// Threads: every call on the result window's thread, the window locked (from its
// MessageReceived, or its constructor), but WaitUntilRowsRead, which any thread may call. The
// worker runs the batch on a thread of its own.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "results/ReplacePreview.h"
#include "results/ReplaceWorker.h"
#include "search/edit/ReplaceJournal.h"

class BButton;
class BOutlineListView;
class BScrollView;
class BStringView;
class BTextControl;
class BView;
class BWindow;

// The replace's messages to the result window.
constexpr uint32_t kMsgToggleReplaceBar = 'rrbr';  // Ctrl+H, the context menu: show/hide the bar
constexpr uint32_t kMsgReplaceEdited = 'rred';     // the field's text changed
constexpr uint32_t kMsgReplaceChosen = 'rrgo';     // "Replace…"
constexpr uint32_t kMsgReplaceDone = 'rrdn';       // the worker's batch or undo has ended
constexpr uint32_t kMsgUndoReplace = 'rrun';       // "Undo Replace" (Ctrl+Z, the context menu)
// Posted by the application once at start: the journal's recovery, then the offer of its undo.
constexpr uint32_t kMsgRecoverReplace = 'rrrc';

// The names of the bar's views.
constexpr char kReplaceBarName[] = "ReplaceBar";
constexpr char kReplaceFieldName[] = "ReplaceField";
constexpr char kReplaceButtonName[] = "ReplaceButton";
// The bar's height, in units.
constexpr float kReplaceBarHeight = 26.0f;

class ReplaceController {
  public:
    // Adds the (hidden) bar to `window` at its top; `panes` (the list and what is under it) moves
    // down while the bar shows. None is owned; all outlive this object. The journal lives in
    // `state_folder`.
    ReplaceController(BWindow* window, BOutlineListView* list, BView* panes, BStringView* status,
                      std::string state_folder);
    ~ReplaceController();

    // Where the controller's notes go instead of straight onto the status line (the window keeps
    // a note until the search's progress moves on). The window's thread.
    void SetNoteTarget(std::function<void(const std::string&)> show_note)
    {
        show_note_ = std::move(show_note);
    }
    // Handles a replace message; false for any other.
    bool Handle(uint32_t what);
    // The status line's text while a batch or an undo runs; empty otherwise.
    std::string ProgressText() const;
    bool Busy() const { return worker_.Busy(); }
    // Returns once a running replace no longer reads the match list's rows; the list may then
    // be emptied. Any thread, with or without the window's lock.
    void WaitUntilRowsRead() { worker_.WaitUntilRowsRead(); }
    // Escape: stops a running batch between files. False when none runs.
    bool Cancel();
    // A new search shows: the preview follows its pattern.
    void SearchBegan();

    bool BarShown() const { return bar_shown_; }

  private:
    void ToggleBar();
    void UpdatePreview();
    void Replace();
    void Undo();
    void Done();
    void Recover();
    // The checked hit rows, file by file, of the result list; counts them in *hits. Only row
    // positions: the worker reads the rows' hits, and the files where it must.
    std::vector<ChosenRows> ChosenFileRows(uint64_t* hits) const;
    bool Ask(const std::string& text, const char* yes) const;
    void Say(const std::string& text);

    BWindow* window_;
    std::function<void(const std::string&)> show_note_;  // empty: notes go to `status_`
    BOutlineListView* list_;
    BView* scroll_;  // the view that holds the list (and the preview under it)
    BStringView* status_;
    BView* bar_ = nullptr;  // owned by the window's view tree, as are the two below
    BTextControl* field_ = nullptr;
    BButton* button_ = nullptr;
    bool bar_shown_ = false;
    std::shared_ptr<const ReplacePreview> preview_;  // null: no preview (empty field or invalid)
    std::string problem_;                            // why the field's text gives no preview
    trovex::edit::ReplaceJournal journal_;
    ReplaceWorker worker_;
};
