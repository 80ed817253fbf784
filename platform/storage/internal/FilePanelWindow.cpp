#include "platform/storage/internal/FilePanelWindow.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/appkit/AppDefs.h"
#include "platform/appkit/BApplication.h"
#include "platform/appkit/BMessage.h"
#include "platform/interface/BButton.h"
#include "platform/interface/BOutlineListView.h"
#include "platform/interface/BScrollView.h"
#include "platform/interface/BStringItem.h"
#include "platform/interface/BTextControl.h"
#include "platform/interface/BView.h"
#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BFilePanel.h"
#include "platform/storage/BNode.h"
#include "platform/storage/BPath.h"
#include "platform/storage/internal/PanelLifeline.h"

namespace kit_internal {

namespace {

// The panel's own controls report here.
constexpr uint32 kMsgPathTyped = 'fpPT';
constexpr uint32 kMsgParent = 'fpPa';
constexpr uint32 kMsgSelection = 'fpSl';
constexpr uint32 kMsgInvoked = 'fpIv';
constexpr uint32 kMsgChoose = 'fpCh';
constexpr uint32 kMsgCancel = 'fpCa';

// Content frame on screen, in units. The bottom-left corner stays free for a button of the
// application's own, level with the cancel button and as large.
const BRect kPanelFrame(100, 80, 579, 439);
constexpr float kMargin = 10;
constexpr float kButtonHeight = 24;
constexpr float kCancelWidth = 100;
constexpr float kDefaultWidth = 120;
constexpr float kParentWidth = 70;
// What a fancy border adds around a scroll view's target on each side.
constexpr float kScrollBorder = 2;

bool IsReadableFolder(const std::string& path)
{
    BDirectory directory(path.c_str());
    return directory.InitCheck() == B_OK;
}

// A folder is listed first; within each kind, names in byte order.
bool ListedBefore(const std::string& a_name, bool a_folder, const std::string& b_name,
                  bool b_folder)
{
    if (a_folder != b_folder)
        return a_folder;
    return a_name < b_name;  // std::char_traits<char> compares as unsigned bytes
}

}  // namespace

FilePanelWindow::FilePanelWindow(BFilePanel* panel, std::shared_ptr<PanelLifeline> lifeline,
                                 BLooper* target, const std::string& start_directory,
                                 uint32 node_flavors, bool allow_multiple_selection,
                                 std::unique_ptr<BMessage> message, bool hide_when_done)
    : BWindow(kPanelFrame, "Open", B_TITLED_WINDOW, 0), panel_(panel),
      lifeline_(std::move(lifeline)), target_(target), flavors_(node_flavors),
      hide_when_done_(hide_when_done), message_(std::move(message))
{
    BuildViews(allow_multiple_selection);

    const char* home = std::getenv("HOME");
    if (!start_directory.empty() && IsReadableFolder(start_directory))
        folder_ = BPath(start_directory.c_str()).Path();
    else if (home != nullptr && *home == '/' && IsReadableFolder(home))
        folder_ = BPath(home).Path();
    else
        folder_ = "/";
    // The listing is read when the panel is shown; until then only the path is known.
    path_field_->SetText(folder_.c_str());
    parent_button_->SetEnabled(folder_ != "/");
}

FilePanelWindow::~FilePanelWindow()
{
    // First make sure no panel call is between its pin and this window's lock, then take the
    // items out of the list before they go: the list (deleted with the views, after this) never
    // owned them.
    lifeline_->WindowGone();
    list_->MakeEmpty();
}

void FilePanelWindow::BuildViews(bool allow_multiple_selection)
{
    const BRect bounds = Bounds();
    const float right = bounds.right;
    const float bottom = bounds.bottom;

    // The window owns the background view from here on, and the background view every control
    // added to it (the application adds its own button there too).
    auto* background = new BView(bounds, "panel background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    AddChild(background);

    path_field_ = new BTextControl(
        BRect(kMargin, kMargin, right - kMargin - kParentWidth - kMargin, kMargin + kButtonHeight),
        "folder path", "Folder:", "", new BMessage(kMsgPathTyped),
        B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
    background->AddChild(path_field_);

    parent_button_ = new BButton(
        BRect(right - kMargin - kParentWidth, kMargin, right - kMargin, kMargin + kButtonHeight),
        "parent button", "Parent", new BMessage(kMsgParent), B_FOLLOW_RIGHT | B_FOLLOW_TOP);
    background->AddChild(parent_button_);

    // The scroll view takes the list's frame grown by its border and bar.
    const float list_top = kMargin + kButtonHeight + kMargin;
    const float buttons_top = bottom - kMargin - kButtonHeight;
    const BRect list_frame(kMargin + kScrollBorder, list_top + kScrollBorder,
                           right - kMargin - kScrollBorder - B_V_SCROLL_BAR_WIDTH,
                           buttons_top - kMargin - kScrollBorder);
    list_ = new BOutlineListView(list_frame, "entry list",
                                 allow_multiple_selection ? B_MULTIPLE_SELECTION_LIST
                                                          : B_SINGLE_SELECTION_LIST,
                                 B_FOLLOW_ALL_SIDES);
    list_->SetSelectionMessage(new BMessage(kMsgSelection));
    list_->SetInvocationMessage(new BMessage(kMsgInvoked));
    // The scroll view owns the list; the background view owns the scroll view.
    background->AddChild(
        new BScrollView("entry scroll", list_, B_FOLLOW_ALL_SIDES, 0, false, true, B_FANCY_BORDER));

    const float default_left = right - kMargin - kDefaultWidth;
    const float cancel_left = default_left - kMargin - kCancelWidth;
    cancel_button_ = new BButton(
        BRect(cancel_left, buttons_top, cancel_left + kCancelWidth, buttons_top + kButtonHeight),
        "cancel button", "Cancel", new BMessage(kMsgCancel), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
    background->AddChild(cancel_button_);
    default_button_ = new BButton(
        BRect(default_left, buttons_top, right - kMargin, buttons_top + kButtonHeight),
        "default button", "Open", new BMessage(kMsgChoose), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
    background->AddChild(default_button_);
    default_button_->MakeDefault(true);
}

void FilePanelWindow::DetachPanel()
{
    panel_ = nullptr;
}

void FilePanelWindow::RewindSelection()
{
    cursor_ = 0;
}

status_t FilePanelWindow::NextSelectedRef(entry_ref* ref)
{
    const std::vector<int32> selected = SelectedRows();
    if (cursor_ < 0 || cursor_ >= static_cast<int32>(selected.size()))
        return B_ENTRY_NOT_FOUND;
    *ref = RefFor(rows_[selected[cursor_++]]);
    return B_OK;
}

status_t FilePanelWindow::GetDirectoryRef(entry_ref* ref) const
{
    BEntry entry(folder_.c_str());
    return entry.GetRef(ref);
}

bool FilePanelWindow::QuitRequested()
{
    // The user's close control reaches the window as a B_QUIT_REQUESTED message: the panel only
    // hides. The application asks its windows by calling this hook outside any message of the
    // window's own, and then the panel agrees to end.
    const BMessage* current = CurrentMessage();
    if (current != nullptr && current->what == B_QUIT_REQUESTED) {
        HidePanel();
        return false;
    }
    return true;
}

void FilePanelWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kMsgShowPanel:
        ShowPanel();
        break;
    case kMsgHidePanel:
    case kMsgCancel:
        HidePanel();
        break;
    case kMsgPathTyped:
        GoToTyped(path_field_->Text());
        break;
    case kMsgParent:
        GoToParent();
        break;
    case kMsgSelection:
        // The list reports its own changes too (emptied, selected by the kit); the panel
        // object hears of each selection once.
        NoteSelection();
        break;
    case kMsgInvoked: {
        int32 index = -1;
        if (message->FindInt32("index", &index) != B_OK)
            index = list_->CurrentSelection(0);
        InvokeRow(index);
        break;
    }
    case kMsgChoose:
        Choose();
        break;
    default:
        BWindow::MessageReceived(message);
        break;
    }
}

bool FilePanelWindow::GoTo(const std::string& folder, const std::string& select_name)
{
    BPath normal(folder.c_str());
    if (normal.InitCheck() != B_OK)
        return false;
    BDirectory directory(normal.Path());
    if (directory.InitCheck() != B_OK)
        return false;

    std::vector<Row> fresh;
    BEntry entry;
    while (directory.GetNextEntry(&entry, false) == B_OK) {
        Row row;
        row.name = entry.Name();
        struct stat st {};
        if (entry.GetStat(&st) == B_OK && S_ISLNK(st.st_mode)) {
            // A link counts as what it leads to; a broken one as a file.
            BNode node(BPath(normal.Path(), row.name.c_str()).Path());
            row.is_folder = node.InitCheck() == B_OK && node.IsDirectory();
        } else {
            row.is_folder = S_ISDIR(st.st_mode);
        }
        fresh.push_back(std::move(row));
    }
    std::sort(fresh.begin(), fresh.end(), [](const Row& a, const Row& b) {
        return ListedBefore(a.name, a.is_folder, b.name, b.is_folder);
    });

    list_->MakeEmpty();  // before the old items go
    rows_ = std::move(fresh);
    int32 to_select = -1;
    for (size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        const std::string text = row.is_folder ? row.name + "/" : row.name;
        row.item = std::make_unique<BStringItem>(text.c_str());
        row.id = next_row_id_++;
        list_->AddItem(row.item.get());
        if (!select_name.empty() && row.name == select_name)
            to_select = static_cast<int32>(i);
    }
    folder_ = normal.Path();
    cursor_ = 0;
    path_field_->SetText(folder_.c_str());
    parent_button_->SetEnabled(folder_ != "/");
    if (to_select >= 0)
        list_->Select(to_select);
    NoteSelection();
    return true;
}

std::string FilePanelWindow::NearestReadableFolder(const std::string& folder)
{
    BPath path(folder.c_str());
    while (path.InitCheck() == B_OK) {
        if (IsReadableFolder(path.Path()))
            return path.Path();
        BPath parent;
        if (path.GetParent(&parent) != B_OK)
            break;
        path = parent;
    }
    return "/";
}

void FilePanelWindow::GoToTyped(const std::string& text)
{
    if (text.empty())
        return;
    std::string typed = text;
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home == '/' && (typed == "~" || typed.rfind("~/", 0) == 0))
        typed = home + typed.substr(1);
    if (typed[0] != '/')
        typed = folder_ + "/" + typed;  // relative to the folder listed, not to the process
    BPath path(typed.c_str());
    if (path.InitCheck() != B_OK)
        return;
    BNode node(path.Path());
    if (node.InitCheck() != B_OK)
        return;  // nothing there (or a broken link): the panel stays where it is
    if (node.IsDirectory()) {
        GoTo(path.Path());
        return;
    }
    BPath parent;
    if (path.GetParent(&parent) == B_OK)
        GoTo(parent.Path(), path.Leaf());
}

void FilePanelWindow::GoToParent()
{
    BPath parent;
    if (BPath(folder_.c_str()).GetParent(&parent) == B_OK)
        GoTo(parent.Path());
}

void FilePanelWindow::ShowPanel()
{
    lifeline_->showing = true;
    GoTo(NearestReadableFolder(folder_));
    if (IsHidden())
        Show();
}

void FilePanelWindow::HidePanel()
{
    lifeline_->showing = false;
    if (IsHidden())
        return;
    Hide();
    if (panel_ != nullptr)
        panel_->WasHidden();
}

void FilePanelWindow::SetButtonLabel(int32 button, const std::string& label)
{
    if (button == B_DEFAULT_BUTTON)
        default_button_->SetLabel(label.c_str());
    else if (button == B_CANCEL_BUTTON)
        cancel_button_->SetLabel(label.c_str());
}

std::vector<int32> FilePanelWindow::SelectedRows() const
{
    std::vector<int32> selected;
    const auto count = static_cast<int32>(rows_.size());
    for (int32 i = 0;; ++i) {
        const int32 row = list_->CurrentSelection(i);
        if (row < 0)
            break;
        if (row < count)
            selected.push_back(row);
    }
    return selected;
}

entry_ref FilePanelWindow::RefFor(const Row& row) const
{
    return entry_ref(folder_.c_str(), row.name.c_str());
}

void FilePanelWindow::NoteSelection()
{
    std::vector<uint64> selected;
    for (int32 row : SelectedRows())
        selected.push_back(rows_[row].id);
    if (selected == last_selection_)
        return;
    last_selection_ = std::move(selected);
    if (panel_ != nullptr)
        panel_->SelectionChanged();
}

void FilePanelWindow::InvokeRow(int32 index)
{
    if (index < 0 || index >= static_cast<int32>(rows_.size()))
        return;
    const Row& row = rows_[index];
    if (row.is_folder)
        GoTo(BPath(folder_.c_str(), row.name.c_str()).Path());
}

void FilePanelWindow::Choose()
{
    // Without the folder flavour the panel chooses files (an open panel's default).
    const bool folders_chosen = (flavors_ & B_DIRECTORY_NODE) != 0;
    const bool files_chosen = (flavors_ & (B_FILE_NODE | B_SYMLINK_NODE)) != 0 || !folders_chosen;

    const std::vector<int32> selected = SelectedRows();
    std::vector<entry_ref> chosen;
    for (int32 index : selected) {
        const Row& row = rows_[index];
        if (row.is_folder && folders_chosen) {
            chosen.push_back(RefFor(row));
        } else if (row.is_folder && selected.size() == 1) {
            // Choosing the one folder selected when only files can be chosen opens it.
            GoTo(BPath(folder_.c_str(), row.name.c_str()).Path());
            return;
        } else if (!row.is_folder && files_chosen) {
            chosen.push_back(RefFor(row));
        }
    }
    if (chosen.empty() && folders_chosen) {
        entry_ref here;
        if (GetDirectoryRef(&here) == B_OK)
            chosen.push_back(here);
    }
    if (chosen.empty())
        return;
    Deliver(chosen);
    if (hide_when_done_)
        HidePanel();
}

void FilePanelWindow::Deliver(const std::vector<entry_ref>& refs)
{
    BMessage message = message_ ? *message_ : BMessage(B_REFS_RECEIVED);
    for (const entry_ref& ref : refs)
        message.AddRef("refs", &ref);
    BLooper* target = target_ != nullptr ? target_ : be_app;
    if (target != nullptr)
        target->PostMessage(&message);
}

}  // namespace kit_internal
