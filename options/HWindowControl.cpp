#include "options/HWindowControl.h"

#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "options/HViewControl.h"
#include "options/OptionsMessages.h"
#include "options/SearchHalt.h"
#include "platform/appkit/AppDefs.h"
#include "platform/appkit/BApplication.h"
#include "platform/interface/BAlert.h"
#include "platform/interface/BMenuItem.h"
#include "platform/storage/BFilePanel.h"
#include "results/HListWindow.h"
#include "search/match/PatternCheck.h"
#include "search/state/SearchState.h"
#include "search/state/SearchThread.h"

using namespace trovex::match;

BFilePanel* glob_filepanel = nullptr;

namespace {

constexpr uint32 kControlResizing = B_FOLLOW_LEFT | B_FOLLOW_TOP;
constexpr uint32 kControlFlags = B_WILL_DRAW | B_NAVIGABLE;

// Every failure the window reports is a one-line alert with one "OK" button; Go() blocks this
// window's thread until it is dismissed (the alert deletes itself).
void show_alert(const char* title, const char* text)
{
    (new BAlert(title, text, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT))->Go();
}

// The most bytes of a path that an alert's one line shows; a longer path keeps its start and its
// end (where the folder's own name is) around "...".
constexpr size_t kMaxAlertPath = 64;

bool is_utf8_continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// `path` as an alert shows it: whole when short, otherwise cut in the middle, never inside a
// UTF-8 sequence.
std::string path_for_alert(const std::string& path)
{
    constexpr std::string_view kCut = "...";
    if (path.size() <= kMaxAlertPath)
        return path;
    const size_t keep = kMaxAlertPath - kCut.size();
    size_t head = keep / 2;
    while (head > 0 && is_utf8_continuation(path[head]))
        --head;
    size_t tail = path.size() - (keep - keep / 2);
    while (tail < path.size() && is_utf8_continuation(path[tail]))
        ++tail;
    return path.substr(0, head) + std::string(kCut) + path.substr(tail);
}

}  // namespace

HWindowControl::HWindowControl(BRect frame)
    : BWindow(frame, "Trovex Options", B_TITLED_WINDOW, B_NOT_ZOOMABLE | B_NOT_RESIZABLE,
              B_CURRENT_WORKSPACE)
{
    search_end_handler = post_search_halt;  // each search's end comes back here as 'halt'
    // The history bar sits on the window itself, before the background view; menu bars stay on
    // top of their siblings, so it shows over the background. Its "V" sits right beside the
    // directory field, level with the field's text, wholly inside the window.
    PrepareDirHistoryMenu(BRect(208, 61, 213, 81));
    AddChild(history_bar);  // the window owns the bar from here on

    frame.OffsetTo(B_ORIGIN);
    background_view = new HViewControl(frame, kBackgroundViewName);
    AddChild(background_view);  // owned by the window

    // Each control below takes ownership of its message and, once added, is owned by the
    // background view.
    search_text =
        new BTextControl(BRect(20, 20, 220, 50), kSearchTextName, "Enter Search String:", "",
                         new BMessage(kMsgSearchTextCommitted), kControlResizing, kControlFlags);
    search_text->SetText("test");
    background_view->AddChild(search_text);
    search_text->MakeFocus(true);  // with its text selected, so typing replaces "test"

    directory_text = new BTextControl(BRect(20, 55, 205, 85), kDirectoryTextName, "", "", nullptr,
                                      kControlResizing, kControlFlags);
    directory_text->SetDivider(0.0f);
    {
        std::lock_guard<std::mutex> guard(selected_path_lock);
        directory_text->SetText(selected_path.Path() ? selected_path.Path() : "");
    }
    background_view->AddChild(directory_text);

    directory_button = new BButton(BRect(235, 50, 290, 80), kDirectoryButtonName, "Directory",
                                   new BMessage(kMsgShowChooser), kControlResizing, kControlFlags);
    background_view->AddChild(directory_button);

    // The check boxes in two columns, the ways the string matches to the right of Ignore Case,
    // and the filters of files below both; Tab takes the left column, then the right one.
    subdirectory_checkbox =
        AddCheckBox(BRect(20, 90, 150, 110), kSubdirectoryCheckBoxName, "Search subdirectories",
                    kMsgSubdirectoriesToggled, htvx_subdirectory_flag);
    ignore_case_checkbox = AddCheckBox(BRect(20, 110, 100, 130), kIgnoreCaseCheckBoxName,
                                       "Ignore Case", kMsgIgnoreCaseToggled, htvx_ignore_case_flag);
    regex_checkbox = AddCheckBox(BRect(160, 90, 290, 110), kRegexCheckBoxName, "Regular expression",
                                 kMsgRegexToggled, htvx_regex_flag);
    whole_word_checkbox = AddCheckBox(BRect(160, 110, 290, 130), kWholeWordCheckBoxName,
                                      "Whole word", kMsgWholeWordToggled, htvx_whole_word_flag);
    skip_filtered_checkbox = AddCheckBox(BRect(20, 130, 220, 150), kSkipFilteredCheckBoxName,
                                         "Skip hidden, ignored and binary files",
                                         kMsgSkipFilteredToggled, htvx_skip_filtered_flag);
    limit_scope_checkbox = AddCheckBox(BRect(20, 160, 220, 180), kLimitScopeCheckBoxName,
                                       "Limit File Scope (following extensions)",
                                       kMsgLimitScopeToggled, htvx_limit_file_scope_flag);

    file_scope_text = new BTextControl(BRect(20, 180, 220, 210), kFileScopeTextName, "", "",
                                       nullptr, kControlResizing, kControlFlags);
    file_scope_text->SetDivider(0.0f);
    file_scope_text->SetText("c cpp cc h hpp");
    background_view->AddChild(file_scope_text);
    file_scope_text->SetEnabled(limit_scope_checkbox->Value() != 0);

    begin_button = new BButton(BRect(230, 160, 290, 200), kBeginButtonName, "Begin",
                               new BMessage(kMsgBeginOrCancel), kControlResizing, kControlFlags);
    background_view->AddChild(begin_button);

    // Escape cancels a running search from anywhere in the window, as "Cancel" does. The window
    // owns the message.
    AddShortcut(B_ESCAPE, 0, new BMessage(kMsgCancelSearch));

    std::string start;
    {
        std::lock_guard<std::mutex> guard(selected_path_lock);
        start = selected_path.Path() ? selected_path.Path() : "";
    }
    UpdateDirHistory(start.c_str());
}

HWindowControl::~HWindowControl() = default;

void HWindowControl::MessageReceived(BMessage* message)
{
    const uint32 code = message->what;
    if (code >= kMsgHistoryPick0 && code <= kMsgHistoryPick6) {
        ProcessHistoryRequest(message);
        return;
    }
    switch (code) {
    case kMsgBeginOrCancel:
        BeginOrCancel();
        break;
    case kMsgCancelSearch:
        if (search_in_progress_flag)
            BeginOrCancel();  // searching: the button's "Cancel"
        break;
    case kMsgSearchHalted:
        SearchHalted(message);
        break;
    case kMsgFocusSearchField:  // Ctrl+F in the result window
        Activate();
        search_text->MakeFocus(true);  // which selects its text
        break;
    case kMsgShowChooser:
        if (glob_filepanel != nullptr)
            glob_filepanel->Show();
        break;
    case kMsgDirectoryChosen: {
        std::lock_guard<std::mutex> guard(selected_path_lock);
        directory_text->SetText(selected_path.Path() ? selected_path.Path() : "");
        break;
    }
    case kMsgSearchTextCommitted:
        // Text too long for the buffer is left out here; "Begin" refuses it with an alert.
        if (search_string != nullptr)
            CopyField(search_text, search_string, kSearchStringSize);
        break;
    case kMsgLimitScopeToggled:
        htvx_limit_file_scope_flag = limit_scope_checkbox->Value() != 0;
        file_scope_text->SetEnabled(htvx_limit_file_scope_flag);
        break;
    default:
        if (!TakeCheckBoxValue(code))
            BWindow::MessageReceived(message);
        break;
    }
}

BCheckBox* HWindowControl::AddCheckBox(BRect frame, const char* name, const char* label,
                                       uint32 code, bool value)
{
    auto* box = new BCheckBox(frame, name, label, new BMessage(code), kControlResizing,
                              kControlFlags);  // the box owns its message
    box->SetValue(value ? 1 : 0);
    background_view->AddChild(box);  // owned by the background view from here on
    return box;
}

bool HWindowControl::TakeCheckBoxValue(uint32 code)
{
    struct Option {
        uint32 code;
        const BCheckBox* box;
        bool* flag;
    };
    const Option options[] = {
        {kMsgSubdirectoriesToggled, subdirectory_checkbox, &htvx_subdirectory_flag},
        {kMsgIgnoreCaseToggled, ignore_case_checkbox, &htvx_ignore_case_flag},
        {kMsgRegexToggled, regex_checkbox, &htvx_regex_flag},
        {kMsgWholeWordToggled, whole_word_checkbox, &htvx_whole_word_flag},
        {kMsgSkipFilteredToggled, skip_filtered_checkbox, &htvx_skip_filtered_flag},
    };
    for (const Option& option : options) {
        if (option.code == code) {
            *option.flag = option.box->Value() != 0;
            return true;
        }
    }
    return false;
}

bool HWindowControl::CopyField(const BTextControl* field, char* buffer, size_t size)
{
    const char* text = field->Text();
    size_t length = strlen(text);
    if (length >= size)
        return false;
    memcpy(buffer, text, length + 1);
    return true;
}

void HWindowControl::BeginOrCancel()
{
    if (search_in_progress_flag) {
        PostMessage(kMsgSearchHalted);
        return;
    }
    // With a buffer missing (the application is about to quit for want of memory) nothing starts.
    if (!search_buffers_ready())
        return;
    // A cancelled search may still be ending; it is gone before the buffers are written. It was
    // told to stop on its 'halt', so this waits at most as long as a cancel takes.
    stop_search_and_wait();

    if (!CopyField(search_text, search_string, kSearchStringSize)) {
        show_alert("Error", "Search string too long");
        return;
    }
    if (!CopyField(file_scope_text, file_scope_tokens, kFileScopeTokensSize)) {
        show_alert("Error", "Extension list too long");
        return;
    }
    if (strlen(search_string) < 2) {
        show_alert("Error", "Invalid search string");
        return;
    }
    const std::string problem = pattern_problem(search_string, htvx_regex_flag,
                                                htvx_ignore_case_flag, htvx_whole_word_flag);
    if (!problem.empty()) {
        show_alert("Error", problem.c_str());
        return;
    }

    // Start_TVX and the history both take the directory field's text as it is now.
    std::string directory = directory_text->Text();
    UpdateDirHistory(directory.c_str());
    begin_button->SetLabel("Cancel");
    SetControlsEnabled(false);
    if (!Start_TVX(directory.c_str())) {
        begin_button->SetLabel("Begin");
        SetControlsEnabled(true);
        show_alert("Error", "Cannot start the search");
        return;
    }
    if (listwindow != nullptr)
        listwindow->PostMessage(kMsgSearchBegan);  // the results come to the front
}

void HWindowControl::SearchHalted(BMessage* message)
{
    // A 'halt' from a search that has been replaced by a newer one changes nothing.
    int64 number = 0;
    if (message->FindInt64("search", &number) == B_OK && number != current_search_number())
        return;

    search_in_progress_flag = false;
    begin_button->SetLabel("Begin");
    SetControlsEnabled(true);

    bool truncated = false;
    if (message->FindBool("truncated", &truncated) == B_OK && truncated)
        show_alert("Warning", "Too many matches: the list shows only part of them");
    std::string unopened;
    if (message->FindString("unopened folder", &unopened) == B_OK)
        show_alert("Error", ("Cannot open folder: " + path_for_alert(unopened)).c_str());
}

void HWindowControl::SetControlsEnabled(bool enabled)
{
    history_bar->SetEnabled(enabled);
    search_text->SetEnabled(enabled);
    directory_text->SetEnabled(enabled);
    subdirectory_checkbox->SetEnabled(enabled);
    ignore_case_checkbox->SetEnabled(enabled);
    regex_checkbox->SetEnabled(enabled);
    whole_word_checkbox->SetEnabled(enabled);
    skip_filtered_checkbox->SetEnabled(enabled);
    directory_button->SetEnabled(enabled);
    limit_scope_checkbox->SetEnabled(enabled);
    file_scope_text->SetEnabled(enabled && htvx_limit_file_scope_flag);
}

bool HWindowControl::QuitRequested()
{
    // The search thread uses the buffers, the lists and this window; it must be gone before any
    // of them is.
    stop_search_and_wait();
    be_app->PostMessage(B_QUIT_REQUESTED);
    return true;
}

void HWindowControl::PrepareDirHistoryMenu(BRect frame)
{
    history_bar = new BMenuBar(frame, kHistoryBarName, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
                               B_ITEMS_IN_ROW, true);
    history_menu = new BMenu("V", B_ITEMS_IN_COLUMN);
    for (int32 i = 0; i < kHistorySize; ++i)
        history_menu->AddItem(new BMenuItem("", new BMessage(kMsgHistoryPick0 + i), 0, 0));
    history_bar->AddItem(history_menu);  // the bar owns the menu, the menu its items
}

void HWindowControl::UpdateDirHistory(const char* path)
{
    const int32 count = history_menu->CountItems();
    for (int32 j = 0; j < count; ++j) {
        if (strcmp(path, history_menu->ItemAt(j)->Label()) == 0)
            return;  // a listed directory keeps its place
    }
    for (int32 i = count - 1; i >= 0; --i) {
        BMenuItem* next = history_menu->ItemAt(i + 1);
        if (next != nullptr)
            next->SetLabel(history_menu->ItemAt(i)->Label());
    }
    history_menu->ItemAt(0)->SetLabel(path);
}

void HWindowControl::ProcessHistoryRequest(BMessage* message)
{
    // MessageReceived passes only the seven items' codes, so the item exists.
    const int32 index = static_cast<int32>(message->what - kMsgHistoryPick0);
    if (BMenuItem* item = history_menu->ItemAt(index))
        directory_text->SetText(item->Label());
}
