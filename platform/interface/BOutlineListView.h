#pragma once
// An outline list: rows in a tree, each row possibly with rows under it that can be collapsed.
//
// Two kinds of position. A row position ("full list" index) counts every row in list order,
// rows hidden under a collapsed row included. A shown position counts only the rows now shown.
// FullList* calls, AddItem/AddUnder/RemoveItem(int32) and FullListCountItems use row positions;
// CountItems, ItemAt, IndexOf, CurrentSelection and Select use shown positions.
//
// The list's state lives here, guarded by its window's lock. The GUI shows it through a view
// that keeps a flat copy of the rows (8 bytes a row, texts shared with the items) and paints
// only the rows on screen; the copy is updated from a queue of changes, a frame's worth at a
// time, so that a million rows streaming in keep the window responsive. The user's selecting,
// collapsing and expanding reach the window's thread as messages before any invocation that
// follows them; a selection names the row itself, never a position, so a late update can never
// select a different row.
//
// Costs: AddItem, FullListCountItems and CountItems are constant time; AddUnder is constant time
// when the superitem is the last top-level row (as when results stream in) and linear at worst;
// RemoveItem of the last row is constant time; MakeEmpty is constant time (the rows are let go
// of on a background thread).

#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/appkit/BInvoker.h"
#include "platform/interface/BListItem.h"
#include "platform/interface/BView.h"
#include "platform/interface/RowRewrite.h"
#include "platform/interface/RowSpeech.h"

class TextArena;

namespace kit_internal {
class ListBatch;
struct ListOp;
}  // namespace kit_internal

class BOutlineListView : public BView, public BInvoker {
  public:
    BOutlineListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
                     uint32 resizing_mode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                     uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
    ~BOutlineListView() override;  // does not delete the items

    // Appends `item` as the last top-level row.
    bool AddItem(BListItem* item);
    // Makes `item` the last child of `superitem`, one outline level deeper. False when the
    // superitem is not in this list.
    bool AddUnder(BListItem* item, BListItem* superitem);
    // Takes the row at that row position, with every row under it, out of the list, and returns
    // it (the items are not deleted); null for a bad position.
    BListItem* RemoveItem(int32 full_index);
    bool RemoveItem(BListItem* item);
    // Takes every row out of the list; the items are not deleted.
    void MakeEmpty();

    int32 FullListCountItems() const;
    BListItem* FullListItemAt(int32 full_index) const;
    int32 FullListIndexOf(const BListItem* item) const;  // -1 when not in the list
    int32 CountItems() const;                            // rows shown
    BListItem* ItemAt(int32 index) const;                // by shown position
    int32 IndexOf(const BListItem* item) const;          // shown position, -1 when hidden or absent

    BListItem* Superitem(const BListItem* item) const;  // null for a top-level row
    int32 CountItemsUnder(const BListItem* item, bool one_level_only) const;
    void Expand(BListItem* item);
    void Collapse(BListItem* item);
    bool IsExpanded(int32 full_index) const;

    // The shown position of the `index`-th selected row (0: the first), negative when none.
    int32 CurrentSelection(int32 index = 0) const;
    void Select(int32 index, bool extend = false);  // by shown position
    void DeselectAll();

    // The list owns the message; on invocation (double-click, or Enter on the selected row) a
    // copy goes to the target, by default the list's window.
    void SetInvocationMessage(BMessage* message) { SetMessage(message); }
    BMessage* InvocationMessage() const { return Message(); }
    void SetSelectionMessage(BMessage* message);  // posted on each selection change; owned

    // Rows drawn from the row texts' marks: a row whose item marks an occurrence highlights it and
    // keeps it in view; a row without one that starts with `prefix` (a search's start folder)
    // draws that part quieter. "" for none.
    void SetQuietPrefix(const char* prefix);

    // Check marks: while shown, every row draws a box before its text, and Space (on the
    // selected rows) and a click on a row's box check or uncheck it as the user sees fit. A row
    // is checked until unchecked; an unchecked row draws plainly (no mark, no preview, greyed).
    // Checking or unchecking a row does the same to every row under it, and a row with rows under
    // it shows checked while any of them is. The state stays while the marks are hidden; emptying
    // the list forgets it.
    void SetCheckMarks(bool shown);
    bool CheckMarksShown() const { return check_marks_; }
    bool IsItemChecked(const BListItem* item) const;
    void SetItemChecked(BListItem* item, bool checked);
    // Posted (a copy) to the target after each check or uncheck by the user; owned. Null: none.
    void SetCheckMessage(BMessage* message);
    // What checked marked rows preview in place of their marks; null for no preview.
    void SetRowRewrite(std::shared_ptr<const RowRewrite> rewrite);
    // How rows read aloud to assistive tools; null: each row's text as it is.
    void SetRowSpeech(std::shared_ptr<const RowSpeech> speech);

    std::unique_ptr<kit_internal::ViewMirror> MakeMirror() const override;

  protected:
    BHandler* DefaultTarget() const override;  // the window
    void HandleMirrorInput(BMessage* input) override;

  private:
    static const RowText* TextOf(const BListItem* item);  // the text the item's row shows
    bool Holds(const BListItem* item) const
    {
        return item != nullptr && item->list_epoch_ == epoch_;
    }
    int32 FindRow(const BListItem* item) const;  // row position; -1 when not in this list
    // The row the GUI names by `serial`, looking outwards from `hint`; null when it has gone.
    BListItem* FindBySerial(uint32 serial, int32 hint) const;
    // The row position nearest `hint` whose item `matches`, found by looking outwards from the
    // hint (rows move by as many places as were inserted or removed above them since the hint
    // was taken) and noted as the item's new hint; -1 when no row matches.
    template <class Matches>
    int32 FindNear(int32 hint, Matches&& matches) const;
    int32 SubtreeEnd(int32 row) const;  // the row position just past `row`'s subtree
    bool IsShownAt(int32 row) const;    // no row above it is collapsed
    int32 ShownUnder(int32 row) const;  // rows under `row` shown while it is expanded
    bool AllShown() const { return shown_count_ == static_cast<int32>(rows_.size()); }
    void InsertRow(BListItem* item, int32 row, BListItem* superitem);
    void ChangeSelection(std::vector<BListItem*> selection, uint64 echo_of);
    void QueueSelection(uint64 echo_of);
    // True while the list has a mirror to queue changes for. A list that has left its window
    // drops its batch here (its mirror went with the window), so the next attach starts afresh.
    bool Mirrored();
    void Queue(kit_internal::ListOp op);  // nothing while not mirrored
    void QueueInsert(const BListItem* item, int32 row);
    void QueueExpanded(int32 row, bool expanded);
    void Release(BListItem* item)
    {
        item->list_epoch_ = 0;
        item->index_hint_ = -1;
    }

    // Rows in row-position order; each item's outline level gives the tree. Guarded by the
    // window lock, like every member below.
    std::deque<BListItem*> rows_;
    uint32 epoch_;
    uint32 next_serial_ = 1;
    // The arena of the last text sent to the GUI copy, which keeps it alive; not owned.
    mutable const TextArena* arena_sent_ = nullptr;
    int32 shown_count_ = 0;
    int32 last_top_level_ = -1;         // row position of the last top-level row, -1 when empty
    std::vector<BListItem*> selected_;  // in the order they were selected
    std::unique_ptr<BMessage> selection_message_;
    list_view_type type_;
    // The queue of changes for the GUI copy, shared with the mirror; null while there is no
    // mirror. Set when the mirror is made (MakeMirror is const: it snapshots the list).
    mutable std::shared_ptr<kit_internal::ListBatch> batch_;
    std::string quiet_prefix_;  // guarded by the window lock
    // Check marks, guarded by the window lock like the rest.
    bool check_marks_ = false;
    std::unordered_set<const BListItem*> unchecked_;  // items in this list (this epoch) only
    std::unique_ptr<BMessage> check_message_;
    std::shared_ptr<const RowRewrite> rewrite_;
    std::shared_ptr<const RowSpeech> speech_;
    void QueueChecked(int32 row, bool checked);
    // A row with rows under it: checked while any of them is.
    void UpdateParentCheck(BListItem* item);
};