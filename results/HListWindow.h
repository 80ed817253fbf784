#pragma once
// The "Search Result" window: an outline list of the current search's rows, one top-level row per
// file and one row per hit under it. Invoking a row opens its file with the preferred application.
//
// Threads: MessageReceived runs on the window's own thread. The row operations are called from
// other threads (EmptyList on the options window's, the others on the search thread); each takes
// the window's lock for exactly one list operation (AddRows for one batch of additions), so the
// window's thread never sees the list in the middle of a change.

#include <vector>

#include <memory>

#include "platform/interface/BOutlineListView.h"
#include "platform/interface/BStringItem.h"
#include "platform/interface/BWindow.h"
#include "platform/text/TextArena.h"
#include "results/PreviewReader.h"
#include "search/run/SearchProgress.h"

class BFilePanel;
class BMenuItem;
class BMessageRunner;
class ReplaceController;
class BScrollView;
class BSplitView;
class BStringView;

// Invocation message of the result list.
constexpr uint32 kMsgInvokeRow = 'isel';
// Posted to the result window when a search has begun: the window comes to the front and its
// status line starts following the search.
constexpr uint32 kMsgSearchBegan = 'sbgn';
// The status line's own refresh, a few times a second.
constexpr uint32 kMsgRefreshStatus = 'srfs';
// The rows' context menu and shortcuts, acting on the selected row.
constexpr uint32 kMsgOpenRow = 'ropn';        // "Open": as invoking the row
constexpr uint32 kMsgOpenAtLine = 'rolr';     // "Open at Line" (Ctrl+Enter)
constexpr uint32 kMsgCopyRow = 'rcpy';        // "Copy" (Ctrl+C): path:line:text, or the path
constexpr uint32 kMsgCopyPath = 'rcpp';       // "Copy Path" (Ctrl+Shift+C)
constexpr uint32 kMsgCancelSearch = 'resc';   // Escape: cancel a running search
constexpr uint32 kMsgCopyAll = 'rcpa';        // "Copy All": every hit as grep prints it
constexpr uint32 kMsgSaveResults = 'rsav';    // "Save Results…" (Ctrl+S): asks for a folder
constexpr uint32 kMsgSaveResultsTo = 'rsvt';  // the folder chosen, in "refs"
constexpr uint32 kMsgShowOptions = 'rfnd';    // Ctrl+F: the options window's turn
constexpr uint32 kMsgQuitFromList = 'rqit';   // Ctrl+Q: the application quits
constexpr uint32 kMsgRowSelected = 'rsel';    // the list's selection changed: the preview follows
constexpr uint32 kMsgTogglePreview = 'rprv';  // "Show Preview"/"Hide Preview" (Ctrl+P)
constexpr uint32 kMsgPreviewRead = 'rprd';    // the preview's reader has lines to show
// Posted to the options window (the cancel target) on Ctrl+F: it comes to the front with its
// search field focused and its text selected.
constexpr uint32 kMsgFocusSearchField = 'fsrf';

// How often the status line follows a running search.
constexpr bigtime_t kStatusInterval = 250000;
// The height of the status line, in units.
constexpr float kStatusLineHeight = 14.0f;

// The names of the window's views (the result list, its scroll view, the status line), by
// which FindView, and the tests and benchmarks that read them, find them.
constexpr char kResultListName[] = "HTVXListView";
constexpr char kResultScrollViewName[] = "HTVXMatchList";
constexpr char kStatusViewName[] = "Status";
// The preview: its list of lines, the scroll view round it, and the split view that holds the
// result list above it.
constexpr char kPreviewListName[] = "PreviewLines";
constexpr char kPreviewPaneName[] = "PreviewPane";
constexpr char kResultSplitName[] = "ResultSplit";
// The preview pane's height when the window opens, in units: its lines with some room.
constexpr float kPreviewHeight = 100.0f;

class HListWindow : public BWindow {
  public:
    // Builds and shows the window.
    explicit HListWindow(BRect frame);
    ~HListWindow() override;

    void MessageReceived(BMessage* message) override;

    // Where the status line reads the search's progress; the application sets it (search_progress)
    // before any search starts. Until then the status line stays empty. Any thread.
    using ProgressSource = trovex::run::SearchProgress (*)();
    void SetProgressSource(ProgressSource source);
    // Where Escape sends its 'halt' while a search runs (the options window, as "Cancel" does),
    // and Ctrl+F its kMsgFocusSearchField. Not owned; set by the application once that window
    // exists. Any thread.
    void SetCancelTarget(BLooper* target);
    // Shows the current progress in the status line now. Window locked.
    void UpdateStatus();

    // Row operations. When the window's lock cannot be taken (the window has gone) they leave the
    // list alone; CountItems then returns -1.
    void EmptyList();
    int CountItems();
    void RemoveItem(int index);
    void AddUnder(BStringItem* item, BStringItem* superitem);
    void AddItem(BStringItem* item);

    // A row to add: under `superitem`, or as the last top-level row when it is null.
    struct Row {
        BStringItem* item;
        BStringItem* superitem;
    };
    // Adds the rows in order, under one taking of the window's lock.
    void AddRows(const std::vector<Row>& rows);

    // Owned by the window's view tree (inside the scroll view).
    BOutlineListView* list_view = nullptr;
    // The one-line status along the bottom, under the list. Owned by the window's view tree.
    BStringView* status_view = nullptr;
    // The replace bar and what it does (ReplaceController.h).
    ReplaceController& Replace() { return *replace_; }
    // The lines around the selected hit, under the list. Owned by the window's view tree.
    BOutlineListView* preview_view = nullptr;
    // Where the preview reads files from (tests give a source that stalls); the preview of the
    // selected row is read anew. Window locked.
    void SetPreviewOpener(PreviewOpener opener);
    bool PreviewShown() const;

  private:
    // The row operations' one pattern: `operate` runs on the list under the window's lock, taken
    // for exactly that operation; nothing runs when the lock cannot be taken (the window has gone).
    template <class Operate>
    void WithListLocked(Operate&& operate)
    {
        if (!list_view->LockLooper())
            return;
        operate(*list_view);
        list_view->UnlockLooper();
    }
    // Shows `text` in the status line until the search's progress next changes (a failed launch).
    void ShowNote(const std::string& text);
    // Takes the search's line as it stands now, and its end if it has ended, as no news: what
    // the status line shows instead stays until the progress moves on.
    void SupersedeProgress();
    // The entries of the selected row: its file's entry, and its own entry when it is a hit row
    // (null for a file row). False when no row is selected or the lists disagree.
    bool SelectedEntries(const struct MatchEntry** file, const struct MatchEntry** hit) const;
    void OpenAtLine();
    void CopySelected(bool path_only);
    void CancelSearch();
    // "Save Results…": the folder chooser, made on first use; then the file, in the folder chosen.
    void AskWhereToSave();
    void SaveResultsTo(BMessage* chosen);

    // Opens the file of the selected row; nothing when no row is selected.
    void OpenSelectedFile();
    // The preview: asks the reader for the selected row's lines (a file row's: its first hit's),
    // shows what it has read when it is the newest asked for, and opens or closes the pane.
    void RequestPreview();
    void ShowPreviewRead();
    void ShowPreviewLines(const std::vector<std::string>& texts, const PreviewText* lines);
    void TogglePreview();

    // Guarded by the window lock.
    ProgressSource progress_source_ = nullptr;
    BLooper* cancel_target_ = nullptr;  // not owned
    std::string last_progress_text_;    // what the status line last showed of the progress
    int64_t shown_search_ = 0;          // the search whose start folder the rows draw quieter
    // Posts kMsgRefreshStatus to this window; deleted (and its thread joined) with the window.
    std::unique_ptr<BMessageRunner> status_runner_;
    std::unique_ptr<ReplaceController> replace_;
    std::unique_ptr<BFilePanel> save_panel_;  // "Save Results…"'s folder chooser
    int64_t told_end_of_ = 0;      // the search whose end was read out, or that a note came after
    BSplitView* split_ = nullptr;  // owned by the window's view tree
    BMenuItem* preview_item_ = nullptr;  // "Show/Hide Preview", owned by the row menu
    std::unique_ptr<PreviewReader> preview_reader_;
    uint64_t preview_serial_ = 0;  // the newest request; older results are dropped
    // The preview's rows, and the arena their texts are in; the rows leave the list before
    // either goes.
    std::vector<std::unique_ptr<BStringItem>> preview_items_;
    TextArenaRef preview_arena_;
};

// The one result window, created by the application at start.
extern HListWindow* listwindow;
// Its scroll view (owned by the window).
extern BScrollView* fscrollview;
