#include "results/HListWindow.h"

#include "platform/BEntry.h"
#include "platform/BMessageRunner.h"
#include "platform/BRoster.h"
#include "platform/BScrollView.h"
#include "platform/BStringView.h"
#include "results/MatchList.h"
#include "results/StatusText.h"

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
    list_view = new BOutlineListView(list_frame, kResultListName, B_SINGLE_SELECTION_LIST,
                                     B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
    list_view->SetInvocationMessage(new BMessage(kMsgInvokeRow));  // the list owns the message
    // Hit rows show lines of code after their line numbers; they read best in columns.
    list_view->SetFont(be_fixed_font);

    // The scroll view takes list_view as its child, and the window takes the scroll view.
    fscrollview = new BScrollView(kResultScrollViewName, list_view, B_FOLLOW_ALL_SIDES, 0, false, true,
                                  B_FANCY_BORDER);
    AddChild(fscrollview);

    status_view = new BStringView(BRect(0.0f, status_top, width, height), kStatusViewName, "",
                                  B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
    AddChild(status_view);  // owned by the window

    status_runner_ = std::make_unique<BMessageRunner>(this, BMessage(kMsgRefreshStatus), kStatusInterval);
    Show();
}

HListWindow::~HListWindow()
{
    status_runner_.reset();  // no refresh is posted once the window's parts start to go
}

void HListWindow::SetProgressSource(ProgressSource source)
{
    if (!Lock())
        return;
    progress_source_ = source;
    Unlock();
}

void HListWindow::UpdateStatus()
{
    if (progress_source_ == nullptr)
        return;
    const std::string text = status_text(progress_source_());
    if (text == last_progress_text_)
        return;  // a note shown meanwhile stays until the progress moves on
    last_progress_text_ = text;
    status_view->SetText(text.c_str());
}

void HListWindow::ShowNote(const std::string& text)
{
    status_view->SetText(text.c_str());
}

void HListWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kMsgInvokeRow:
        OpenSelectedFile();
        return;
    case kMsgRefreshStatus:
        UpdateStatus();
        return;
    case kMsgSearchBegan:
        Show();
        Activate();
        UpdateStatus();
        return;
    default:
        BWindow::MessageReceived(message);
        return;
    }
}

void HListWindow::OpenSelectedFile()
{
    int32 selected = list_view->CurrentSelection(0);
    if (selected < 0)
        return;
    BListItem* row = list_view->ItemAt(selected);
    if (row == nullptr)
        return;
    BListItem* file_row = list_view->Superitem(row);
    if (file_row == nullptr)
        file_row = row;

    int32 position = list_view->FullListIndexOf(file_row);
    if (position < 0 || position >= kMatchListCapacity)
        return;
    // The row and entry lists are kept in step; checking that the entry shows this very row
    // keeps a mistake there from opening the wrong file.
    const MatchEntry* entry = match_list[position];
    if (entry == nullptr || entry->item.get() != file_row || !entry->is_file)
        return;

    BEntry file(entry->text.get(), false);
    entry_ref ref;
    if (file.GetRef(&ref) != B_OK)
        return;
    // A file that has gone, or that nothing opens, is ignored without a word.
    be_roster->Launch(&ref, 0, nullptr, nullptr);
}

void HListWindow::EmptyList()
{
    if (!list_view->LockLooper())
        return;
    list_view->MakeEmpty();
    list_view->UnlockLooper();
}

int HListWindow::CountItems()
{
    if (!list_view->LockLooper())
        return -1;
    int count = list_view->FullListCountItems();
    list_view->UnlockLooper();
    return count;
}

void HListWindow::RemoveItem(int index)
{
    if (!list_view->LockLooper())
        return;
    list_view->RemoveItem(static_cast<int32>(index));
    list_view->UnlockLooper();
}

void HListWindow::AddUnder(BStringItem* item, BStringItem* superitem)
{
    if (!list_view->LockLooper())
        return;
    list_view->AddUnder(item, superitem);
    list_view->UnlockLooper();
}

void HListWindow::AddItem(BStringItem* item)
{
    if (!list_view->LockLooper())
        return;
    list_view->AddItem(item);
    list_view->UnlockLooper();
}
