#pragma once
// The "Trovex Options" window, where a search is set up, started and cancelled, with the history of
// the last seven directories searched.
//
// Threads: the constructor runs on the main thread before the window is shown; everything else on
// the window's own thread. It is idle or searching, as search_in_progress_flag tells.

#include <string>

#include "options/RememberedOptions.h"
#include "platform/interface/BButton.h"
#include "platform/interface/BCheckBox.h"
#include "platform/interface/BMenu.h"
#include "platform/interface/BMenuBar.h"
#include "platform/interface/BTextControl.h"
#include "platform/interface/BWindow.h"

class BFilePanel;
class HViewControl;

// The names of the window's views: FindView, and the tests and benchmarks that drive the
// window, find each view by its name.
constexpr char kBackgroundViewName[] = "Hoveth-ViewControl";
constexpr char kSearchTextName[] = "Search Text";
constexpr char kDirectoryTextName[] = "Directory Text";
constexpr char kDirectoryButtonName[] = "Directory Button";
constexpr char kSubdirectoryCheckBoxName[] = "Subdirectory CheckBox";
constexpr char kIgnoreCaseCheckBoxName[] = "IgnoreCase CheckBox";
constexpr char kRegexCheckBoxName[] = "Regex CheckBox";
constexpr char kWholeWordCheckBoxName[] = "WholeWord CheckBox";
constexpr char kSkipFilteredCheckBoxName[] = "SkipFiltered CheckBox";
constexpr char kLimitScopeCheckBoxName[] = "LimitFileScope CheckBox";
constexpr char kFileScopeTextName[] = "File Scope";
constexpr char kBeginButtonName[] = "Begin Button";
constexpr char kHistoryBarName[] = "DirHistory";

// Where the application opens the window, in screen units; the controls are laid out for its size.
constexpr BRect kOptionsWindowFrame(20, 230, 330, 440);

class HWindowControl : public BWindow {
  public:
    explicit HWindowControl(BRect frame);
    ~HWindowControl() override;

    void MessageReceived(BMessage* message) override;
    // Stops a running search, asks the application to quit and lets the window close.
    bool QuitRequested() override;

    // The history menu: built once with seven empty items; UpdateDirHistory records a directory
    // as the newest entry unless it is listed already; a pick puts its entry into the directory
    // field.
    void PrepareDirHistoryMenu(BRect frame);
    void UpdateDirHistory(const char* path);
    void ProcessHistoryRequest(BMessage* message);

    // What the window would keep for the next run: the search field, the history's entries and
    // the option boxes as they are now.
    RememberedOptions Remembered() const;
    // Shows options kept from an earlier run: the search field, the option boxes (and their
    // flags), and, when any folder was kept, the history and the newest of its folders in the
    // directory field. Called before the window is shown, or with it locked.
    void Restore(const RememberedOptions& options);
    // Where Remembered() is stored each time a search begins and when the window quits; empty
    // (the default) stores nothing.
    void SetOptionsStorePath(std::string path) { options_store_path_ = std::move(path); }

    // Every view below is owned by the window's view tree (history_menu by history_bar).
    HViewControl* background_view = nullptr;
    BTextControl* search_text = nullptr;
    BButton* begin_button = nullptr;
    BTextControl* directory_text = nullptr;
    BButton* directory_button = nullptr;
    BCheckBox* subdirectory_checkbox = nullptr;
    BCheckBox* ignore_case_checkbox = nullptr;
    BCheckBox* regex_checkbox = nullptr;
    BCheckBox* whole_word_checkbox = nullptr;
    BCheckBox* skip_filtered_checkbox = nullptr;
    BCheckBox* limit_scope_checkbox = nullptr;
    BTextControl* file_scope_text = nullptr;
    BMenuBar* history_bar = nullptr;
    BMenu* history_menu = nullptr;

  private:
    BCheckBox* AddCheckBox(BRect frame, const char* name, const char* label, uint32 code,
                           bool value);
    // Takes the value of the check box that posts `code` into its flag; false for any other code.
    bool TakeCheckBoxValue(uint32 code);
    // The Alt letters of the check boxes.
    void SetMnemonics();
    void BeginOrCancel();
    void SearchHalted(BMessage* message);
    // Copies a field's text into a buffer of `size` bytes; false, having copied nothing, when it
    // does not fit.
    static bool CopyField(const BTextControl* field, char* buffer, size_t size);
    void SetControlsEnabled(bool enabled);
    void StoreOptions() const;

    std::string options_store_path_;
};

// The directory chooser, set by the application before this window is shown. Not owned here.
extern BFilePanel* glob_filepanel;
