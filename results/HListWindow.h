#pragma once
// The "Search Result" window: an outline list of the current search's rows, one top-level row per
// file and one row per hit under it. Invoking a row opens its file with the preferred application.
//
// Threads: MessageReceived runs on the window's own thread. The five row operations are called
// from other threads (EmptyList on the options window's, the others on the search thread); each
// takes the window's lock for exactly one list operation, so the window's thread never sees the
// list in the middle of a change.

#include "platform/BOutlineListView.h"
#include "platform/BStringItem.h"
#include "platform/BWindow.h"

class BScrollView;

// Invocation message of the result list.
constexpr uint32 kMsgInvokeRow = 'isel';

// The names of the result list and of its scroll view, by which FindView, and the tests and
// benchmarks that read the rows, find them.
constexpr char kResultListName[] = "HTVXListView";
constexpr char kResultScrollViewName[] = "HTVXMatchList";

class HListWindow : public BWindow {
  public:
    // Builds and shows the window.
    explicit HListWindow(BRect frame);

    void MessageReceived(BMessage* message) override;

    // Row operations. When the window's lock cannot be taken (the window has gone) they leave the
    // list alone; CountItems then returns -1.
    void EmptyList();
    int CountItems();
    void RemoveItem(int index);
    void AddUnder(BStringItem* item, BStringItem* superitem);
    void AddItem(BStringItem* item);

    // Owned by the window's view tree (inside the scroll view).
    BOutlineListView* list_view = nullptr;

  private:
    // Opens the file of the selected row; nothing when no row is selected.
    void OpenSelectedFile();
};

// The one result window, created by the application at start.
extern HListWindow* listwindow;
// Its scroll view (owned by the window).
extern BScrollView* fscrollview;
