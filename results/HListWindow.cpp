#include "results/HListWindow.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/AppDefs.h"
#include "platform/appkit/BApplication.h"
#include "platform/appkit/BClipboard.h"
#include "platform/appkit/BMessageRunner.h"
#include "platform/appkit/BRoster.h"
#include "platform/interface/BMenu.h"
#include "platform/interface/BMenuItem.h"
#include "platform/interface/BScrollView.h"
#include "platform/interface/BSplitView.h"
#include "platform/interface/BStringView.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BFilePanel.h"
#include "platform/storage/BPath.h"
#include "platform/text/RowTextLayout.h"
#include "results/EditorCommand.h"
#include "results/HitRowSpeech.h"
#include "results/MatchList.h"
#include "results/ReplaceController.h"
#include "results/ResultsExport.h"
#include "results/StatusText.h"
#include "search/match/LineExcerpt.h"
#include "search/state/SearchThread.h"

using namespace trovex::run;

HListWindow* listwindow = nullptr;
BScrollView* fscrollview = nullptr;

HListWindow::HListWindow(BRect frame)
    : BWindow(frame, "Search Result", B_DOCUMENT_WINDOW,
              B_NOT_ZOOMABLE | B_NOT_CLOSABLE | B_WILL_ACCEPT_FIRST_CLICK, B_CURRENT_WORKSPACE)
{
    // The list and its scroll view end where the status line begins; the scroll view's border
    // lies outside the list's frame.
    const float width = frame.right - frame.left;
    const float height = frame.bottom - frame.top;
    const float status_top = height - kStatusLineHeight;
    BRect list_frame(0.0f, 0.0f, width - B_V_SCROLL_BAR_WIDTH, status_top - 3.0f);
    list_view =
        new BOutlineListView(list_frame, kResultListName, B_SINGLE_SELECTION_LIST,
                             B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
    list_view->SetInvocationMessage(new BMessage(kMsgInvokeRow));  // the list owns the message
    // Hit rows show lines of code after their line numbers; they read best in columns.
    list_view->SetFont(be_fixed_font);
    list_view->SetRowSpeech(std::make_shared<HitRowSpeech>());

    // Each item owns its message, the menu its items, and the list the menu.
    auto* row_menu = new BMenu("Row");
    row_menu->AddItem(new BMenuItem("Open", new BMessage(kMsgOpenRow), B_ENTER, 0));
    row_menu->AddItem(
        new BMenuItem("Open at Line", new BMessage(kMsgOpenAtLine), B_ENTER, B_COMMAND_KEY));
    row_menu->AddItem(new BMenuItem("Copy", new BMessage(kMsgCopyRow), 'C', B_COMMAND_KEY));
    row_menu->AddItem(
        new BMenuItem("Copy Path", new BMessage(kMsgCopyPath), 'C', B_COMMAND_KEY | B_SHIFT_KEY));
    row_menu->AddItem(new BMenuItem("Copy All", new BMessage(kMsgCopyAll)));
    row_menu->AddItem(
        new BMenuItem("Save Results…", new BMessage(kMsgSaveResults), 'S', B_COMMAND_KEY));
    row_menu->AddItem(
        new BMenuItem("Replace…", new BMessage(kMsgToggleReplaceBar), 'H', B_COMMAND_KEY));
    row_menu->AddItem(
        new BMenuItem("Undo Replace", new BMessage(kMsgUndoReplace), 'Z', B_COMMAND_KEY));
    preview_item_ =
        new BMenuItem("Hide Preview", new BMessage(kMsgTogglePreview), 'P', B_COMMAND_KEY);
    row_menu->AddItem(preview_item_);
    list_view->SetContextMenu(row_menu);
    // Enter on a row invokes it already; the window owns the shortcuts' messages.
    AddShortcut(B_ENTER, B_COMMAND_KEY, new BMessage(kMsgOpenAtLine));
    AddShortcut('C', B_COMMAND_KEY, new BMessage(kMsgCopyRow));
    AddShortcut('C', B_COMMAND_KEY | B_SHIFT_KEY, new BMessage(kMsgCopyPath));
    AddShortcut(B_ESCAPE, 0, new BMessage(kMsgCancelSearch));
    AddShortcut('H', B_COMMAND_KEY, new BMessage(kMsgToggleReplaceBar));
    AddShortcut('Z', B_COMMAND_KEY, new BMessage(kMsgUndoReplace));
    AddShortcut('S', B_COMMAND_KEY, new BMessage(kMsgSaveResults));
    AddShortcut('F', B_COMMAND_KEY, new BMessage(kMsgShowOptions));
    AddShortcut('Q', B_COMMAND_KEY, new BMessage(kMsgQuitFromList));
    AddShortcut('P', B_COMMAND_KEY, new BMessage(kMsgTogglePreview));
    list_view->SetSelectionMessage(new BMessage(kMsgRowSelected));

    // The scroll view takes list_view as its child, and the window takes the scroll view.
    fscrollview = new BScrollView(kResultScrollViewName, list_view, B_FOLLOW_ALL_SIDES, 0, false,
                                  true, B_FANCY_BORDER);
    // The list above, the preview under it, sharing the height as the user drags their divider.
    preview_view = new BOutlineListView(BRect(0.0f, 0.0f, 100.0f, kPreviewHeight), kPreviewListName,
                                        B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES,
                                        B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
    preview_view->SetFont(be_fixed_font);
    auto* preview_pane = new BScrollView(kPreviewPaneName, preview_view, B_FOLLOW_NONE, 0, false,
                                         true, B_FANCY_BORDER);
    split_ = new BSplitView(fscrollview->Frame(), kResultSplitName, B_FOLLOW_ALL_SIDES);
    AddChild(split_);
    split_->SetPanes(fscrollview, preview_pane, kPreviewHeight);
    preview_reader_ = std::make_unique<PreviewReader>(this, kMsgPreviewRead, open_preview_file);

    status_view = new BStringView(BRect(0.0f, status_top, width, height), kStatusViewName, "",
                                  B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
    AddChild(status_view);  // owned by the window
    replace_ = std::make_unique<ReplaceController>(
        this, list_view, split_, status_view, trovex::edit::ReplaceJournal::DefaultStateFolder());
    replace_->SetNoteTarget([this](const std::string& note) { ShowNote(note); });

    status_runner_ =
        std::make_unique<BMessageRunner>(this, BMessage(kMsgRefreshStatus), kStatusInterval);
    Show();
}

HListWindow::~HListWindow()
{
    status_runner_.reset();     // no refresh is posted once the window's parts start to go
    preview_reader_.reset();    // its thread ends before the window it posts to
    preview_view->MakeEmpty();  // its rows go with this object, before the view does
    save_panel_.reset();
    replace_.reset();  // a running batch ends (between files) before the views go
}

void HListWindow::SetProgressSource(ProgressSource source)
{
    if (!Lock())
        return;
    progress_source_ = source;
    Unlock();
}

void HListWindow::SetCancelTarget(BLooper* target)
{
    if (!Lock())
        return;
    cancel_target_ = target;
    Unlock();
}

void HListWindow::UpdateStatus()
{
    if (const std::string replacing = replace_->ProgressText(); !replacing.empty()) {
        status_view->SetText(replacing.c_str());
        // The search's line as it stands now is no news after the replace: its outcome stays
        // until the search's progress moves on.
        SupersedeProgress();
        return;
    }
    if (progress_source_ == nullptr)
        return;
    const SearchProgress progress = progress_source_();
    if (progress.search != shown_search_) {
        shown_search_ = progress.search;
        // File rows begin with the start folder; what follows it is what tells them apart.
        std::string prefix = progress.start;
        if (!prefix.empty() && prefix.back() != '/')
            prefix += '/';
        list_view->SetQuietPrefix(prefix.c_str());
    }
    const StatusLine line = status_line(progress);
    const bool running = progress.phase == SearchProgress::Phase::kRunning;
    // Each search's end is read out once: also one that ended before its line was looked at
    // while it ran (a search through the index of a small tree), and one that reads as the
    // last one's did.
    const bool end_untold = !running && progress.phase != SearchProgress::Phase::kIdle &&
                            progress.search != told_end_of_;
    if (line.text == last_progress_text_ && !end_untold)
        return;  // a note shown meanwhile stays until the progress moves on
    last_progress_text_ = line.text;
    status_view->SetText(line.text.c_str(), line.whole);
    if (end_untold) {
        told_end_of_ = progress.search;
        status_view->Announce();
    }
}

void HListWindow::SupersedeProgress()
{
    if (progress_source_ == nullptr)
        return;
    const SearchProgress progress = progress_source_();
    last_progress_text_ = status_line(progress).text;
    if (progress.phase != SearchProgress::Phase::kRunning)
        told_end_of_ = progress.search;  // the note is what is read now, not the end before it
}

void HListWindow::ShowNote(const std::string& text)
{
    status_view->SetText(text.c_str());
    // The search's line as it stands now is no news after the note, even where the status line
    // had not shown it yet: the note stays until the search's progress moves on.
    SupersedeProgress();
}

void HListWindow::MessageReceived(BMessage* message)
{
    if (replace_->Handle(message->what))
        return;
    switch (message->what) {
    case kMsgInvokeRow:
    case kMsgOpenRow:
        OpenSelectedFile();
        return;
    case kMsgOpenAtLine:
        OpenAtLine();
        return;
    case kMsgCopyRow:
        CopySelected(false);
        return;
    case kMsgCopyPath:
        CopySelected(true);
        return;
    case kMsgCancelSearch:
        CancelSearch();
        return;
    case kMsgRefreshStatus:
        UpdateStatus();
        return;
    case kMsgCopyAll:
        be_clipboard->SetText(results_as_grep_lines(*list_view));
        return;
    case kMsgSaveResults:
        AskWhereToSave();
        return;
    case kMsgSaveResultsTo:
        SaveResultsTo(message);
        return;
    case kMsgShowOptions:
        if (cancel_target_ != nullptr)
            cancel_target_->PostMessage(kMsgFocusSearchField);
        return;
    case kMsgQuitFromList:
        be_app->PostMessage(B_QUIT_REQUESTED);
        return;
    case kMsgRowSelected:
        RequestPreview();
        return;
    case kMsgPreviewRead:
        ShowPreviewRead();
        return;
    case kMsgTogglePreview:
        TogglePreview();
        return;
    case kMsgSearchBegan:
        Show();
        Activate();
        replace_->SearchBegan();
        UpdateStatus();
        return;
    default:
        BWindow::MessageReceived(message);
        return;
    }
}

bool HListWindow::SelectedEntries(const MatchEntry** file, const MatchEntry** hit) const
{
    int32 selected = list_view->CurrentSelection(0);
    if (selected < 0)
        return false;
    BListItem* row = list_view->ItemAt(selected);
    if (row == nullptr)
        return false;
    BListItem* file_row = list_view->Superitem(row);
    const bool is_hit = file_row != nullptr;
    if (!is_hit)
        file_row = row;

    // The row and entry lists are kept in step (a hit row's position is its entry's index too);
    // checking that each entry shows this very row keeps a mistake there from naming the wrong
    // file.
    auto entry_of = [this](const BListItem* item) -> const MatchEntry* {
        const MatchEntry* entry = match_list[list_view->FullListIndexOf(item)];
        return entry != nullptr && &entry->item == item ? entry : nullptr;
    };
    *file = entry_of(file_row);
    *hit = is_hit ? entry_of(row) : nullptr;
    return *file != nullptr && (*file)->is_file() &&
           (!is_hit || (*hit != nullptr && !(*hit)->is_file()));
}

void HListWindow::OpenSelectedFile()
{
    const MatchEntry* file = nullptr;
    const MatchEntry* hit = nullptr;
    if (!SelectedEntries(&file, &hit))
        return;
    BEntry entry(file->text(), false);
    entry_ref ref;
    if (entry.GetRef(&ref) != B_OK || !entry.Exists()) {
        ShowNote(std::string("Cannot open ") + file->text() + ": it is no longer there");
        return;
    }
    // The line is not passed: this is the plain "open the file".
    if (be_roster->Launch(&ref, 0, nullptr, nullptr) != B_OK)
        ShowNote(std::string("Cannot open ") + file->text() + ": no application could be started");
}

void HListWindow::OpenAtLine()
{
    const MatchEntry* file = nullptr;
    const MatchEntry* hit = nullptr;
    if (!SelectedEntries(&file, &hit))
        return;
    if (hit == nullptr) {
        OpenSelectedFile();  // a file row has no line to open at
        return;
    }
    const std::string path = file->text();
    BEntry entry(path.c_str(), false);
    entry_ref ref;
    if (entry.GetRef(&ref) != B_OK || !entry.Exists()) {
        ShowNote("Cannot open " + path + ": it is no longer there");
        return;
    }
    const char* editor = getenv("TROVEX_EDITOR");
    std::string preferred;
    if (editor == nullptr || editor[0] == '\0')
        be_roster->FindApp(&ref, &preferred);  // none found: opened as "Open" opens it
    std::vector<std::string> command;
    if (!open_at_line_command(editor, preferred, path, hit->line_number(), &command)) {
        ShowNote("TROVEX_EDITOR has a quote that is not closed");
        return;
    }
    if (command.empty()) {
        OpenSelectedFile();
        return;
    }
    std::string error;
    if (be_roster->LaunchCommand(command, &error) != B_OK)
        ShowNote("Cannot start " + command[0] + (error.empty() ? std::string() : ": " + error));
}

void HListWindow::CopySelected(bool path_only)
{
    const MatchEntry* file = nullptr;
    const MatchEntry* hit = nullptr;
    if (!SelectedEntries(&file, &hit))
        return;
    std::string text = file->text();
    // A hit as grep and compilers print it, so editors and terminals can follow it: the line's
    // own bytes, a NUL or an escape character as it is, without a Windows line end.
    if (!path_only && hit != nullptr)
        text += ":" + std::to_string(hit->line_number()) + ":" +
                std::string(without_windows_line_end(hit->text_view()));
    be_clipboard->SetText(text);
}

void HListWindow::CancelSearch()
{
    if (replace_->Cancel())
        return;
    if (cancel_target_ == nullptr || progress_source_ == nullptr ||
        progress_source_().phase != SearchProgress::Phase::kRunning)
        return;
    cancel_target_->PostMessage(kMsgSearchHalted);  // what "Cancel" posts
}

void HListWindow::AskWhereToSave()
{
    if (save_panel_ == nullptr) {
        save_panel_ = std::make_unique<BFilePanel>(B_OPEN_PANEL, this, nullptr, B_DIRECTORY_NODE,
                                                   false, new BMessage(kMsgSaveResultsTo));
        save_panel_->SetButtonLabel(B_DEFAULT_BUTTON, "Save Here");
    }
    save_panel_->Show();
}

void HListWindow::SaveResultsTo(BMessage* chosen)
{
    entry_ref ref;
    if (chosen->FindRef("refs", &ref) != B_OK)
        return;
    BPath folder(&ref);
    if (folder.InitCheck() != B_OK) {
        ShowNote("Cannot save the results: the folder chosen is not there");
        return;
    }
    std::string path;
    std::string problem;
    if (write_results_file(folder.Path(), results_as_grep_lines(*list_view), &path, &problem))
        ShowNote("Results saved in " + path);
    else
        ShowNote("Cannot save the results: " + problem);
}

void HListWindow::EmptyList()
{
    WithListLocked([this](BOutlineListView& list) {
        // A replace may still be reading the rows' entries, which go once the rows have.
        replace_->WaitUntilRowsRead();
        list.MakeEmpty();
    });
}

int HListWindow::CountItems()
{
    int count = -1;
    WithListLocked([&](BOutlineListView& list) { count = list.FullListCountItems(); });
    return count;
}

void HListWindow::RemoveItem(int index)
{
    WithListLocked([&](BOutlineListView& list) { list.RemoveItem(static_cast<int32>(index)); });
}

void HListWindow::AddUnder(BStringItem* item, BStringItem* superitem)
{
    WithListLocked([&](BOutlineListView& list) { list.AddUnder(item, superitem); });
}

void HListWindow::AddItem(BStringItem* item)
{
    WithListLocked([&](BOutlineListView& list) { list.AddItem(item); });
}

void HListWindow::AddRows(const std::vector<Row>& rows)
{
    if (rows.empty() || !list_view->LockLooper())
        return;
    for (const Row& row : rows) {
        if (row.superitem != nullptr)
            list_view->AddUnder(row.item, row.superitem);
        else
            list_view->AddItem(row.item);
    }
    list_view->UnlockLooper();
}

void HListWindow::SetPreviewOpener(PreviewOpener opener)
{
    preview_reader_ = std::make_unique<PreviewReader>(this, kMsgPreviewRead, std::move(opener));
    RequestPreview();
}

bool HListWindow::PreviewShown() const
{
    return split_->BottomShown();
}

void HListWindow::TogglePreview()
{
    const bool shown = !split_->BottomShown();
    split_->SetBottomShown(shown);
    preview_item_->SetLabel(shown ? "Hide Preview" : "Show Preview");
    list_view->ContextMenuChanged();
    if (shown)
        RequestPreview();
}

void HListWindow::RequestPreview()
{
    const MatchEntry* file = nullptr;
    const MatchEntry* hit = nullptr;
    if (!split_->BottomShown())
        return;
    if (!SelectedEntries(&file, &hit)) {
        ++preview_serial_;  // whatever is being read is no longer wanted
        ShowPreviewLines({}, nullptr);
        return;
    }
    if (hit == nullptr) {
        // A file row shows its first hit's lines.
        const int32 next = list_view->FullListIndexOf(&file->item) + 1;
        const MatchEntry* first = match_list[next];
        if (first != nullptr && !first->is_file() &&
            list_view->FullListItemAt(next) == &first->item)
            hit = first;
    }
    PreviewHit wanted;
    if (hit != nullptr && hit->item.StoredText() != nullptr) {
        const RowText& text = *hit->item.StoredText();
        const size_t line_start = MatchEntry::LineStart(text);
        wanted.line = hit->line_number();
        if (text.mark_length > 0 && text.mark_offset >= line_start) {
            wanted.marked = std::string(text.View().substr(text.mark_offset, text.mark_length));
            // An excerpt of a long line counts its columns from its cut, not from the line's start.
            const bool excerpt =
                text.View().substr(line_start, trovex::match::line_excerpt::kCutMark.size()) ==
                trovex::match::line_excerpt::kCutMark;
            wanted.column = excerpt ? -1 : static_cast<int64_t>(text.mark_offset - line_start);
        }
    }
    preview_serial_ = preview_reader_->Request(file->text(), std::move(wanted));
}

void HListWindow::ShowPreviewRead()
{
    std::optional<PreviewReader::Result> result = preview_reader_->Take();
    if (!result || result->serial != preview_serial_)
        return;  // an older row's lines, read before the newest request came
    if (!result->text.problem.empty()) {
        ShowPreviewLines({"Cannot show " + result->path + ": " + result->text.problem}, nullptr);
        return;
    }
    ShowPreviewLines({}, &result->text);
}

void HListWindow::ShowPreviewLines(const std::vector<std::string>& texts, const PreviewText* lines)
{
    preview_view->MakeEmpty();
    preview_items_.clear();
    preview_arena_ = TextArena::Create();
    for (const std::string& text : texts)
        preview_items_.push_back(std::make_unique<BStringItem>(text.c_str()));
    if (lines != nullptr && preview_arena_) {
        for (const PreviewLine& line : lines->lines) {
            // Numbered as hit rows are, so the lines read in the same columns.
            char number[32];
            snprintf(number, sizeof number, "%4lld   ", static_cast<long long>(line.number));
            const std::string_view prefix(number);
            const RowText* stored = preview_arena_->Store(
                prefix, line.text, line.mark_length > 0 ? prefix.size() + line.mark_offset : 0,
                line.mark_length);
            if (stored != nullptr)
                preview_items_.push_back(
                    std::make_unique<BStringItem>(stored, TextArenaRef(), 0, true));
        }
    }
    for (const std::unique_ptr<BStringItem>& item : preview_items_)
        preview_view->AddItem(item.get());
}
