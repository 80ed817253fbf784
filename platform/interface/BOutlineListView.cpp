/*
 * Keeps an outline as one flat run of rows in depth-first order, where a row's subtree is the run
 * of deeper rows right after it; parents, children and shown positions are all worked out from the
 * levels. Changes to rows, selection and checks are made here and queued as ListOps for the GUI's
 * copy, which starts from the snapshot in MakeMirror. Ops name rows by position, so they have to
 * be queued in the order the changes happen. User input comes back through HandleMirrorInput,
 * which finds rows by epoch and serial and then uses the same methods as the program's own calls.
 */
#include "platform/interface/BOutlineListView.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/interface/BStringItem.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/internal/ListBatch.h"
#include "platform/interface/internal/OutlineListInput.h"
#include "platform/interface/internal/OutlineListMirror.h"
#include "platform/interface/internal/OutlineView.h"
#include "platform/memory/Discard.h"

using kit_internal::ListOp;
using kit_internal::OutlineRows;

namespace {

// Epochs name a list's contents between two emptyings, unique in the process, so that an item
// that remembers an old epoch (or another list's) is in no list. 0 is never one.
std::atomic<uint32> next_epoch{1};

// Zero is skipped because Release writes it into items that are in no list. When the counter
// wraps, the first fetch gives 0 and a second one is taken. Relaxed order is enough: only the
// number matters, and no other data is published with it.
uint32 NewEpoch()
{
    uint32 epoch = next_epoch.fetch_add(1, std::memory_order_relaxed);
    return epoch != 0 ? epoch : next_epoch.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

const RowText* BOutlineListView::TextOf(const BListItem* item)
{
    return item->row_text_;
}

BOutlineListView::BOutlineListView(BRect frame, const char* name, list_view_type type,
                                   uint32 resizing_mode, uint32 flags)
    : BView(frame, name, resizing_mode, flags), epoch_(NewEpoch()), type_(type)
{
}

// Reads the selected items only, to clear a flag that the epoch does not cover, so those must
// still be alive here. Unselected items may have been deleted before the list.
BOutlineListView::~BOutlineListView()
{
    // The items remember this list's epoch, which no list will have again.
    for (BListItem* item : selected_)
        item->selected_ = false;
    if (rows_.size() > 4096)
        Discard(std::make_unique<std::deque<BListItem*>>(std::move(rows_)));
}

bool BOutlineListView::Mirrored()
{
    // A detach is noticed only here, at the first change after it. If the list is attached again
    // with no change in between, MakeMirror replaces the batch itself.
    if (batch_ && Window() == nullptr) {
        // Detached: the mirror has been reset with its copy of the rows. The next attach
        // snapshots the list afresh.
        batch_.reset();
        arena_sent_ = nullptr;
    }
    return batch_ != nullptr;
}

// Dropping the op while there is no mirror loses nothing, since the next mirror starts from the
// rows as they are by then.
void BOutlineListView::Queue(ListOp op)
{
    if (Mirrored())
        batch_->Push(std::move(op));
}

// The arena op goes in before the row that needs it, so the GUI copy holds the arena by the time
// it gets the text. Only the last arena sent is remembered: a run of texts from one arena costs a
// single keep op, while texts alternating between two arenas send one each time.
void BOutlineListView::QueueInsert(const BListItem* item, int32 row)
{
    if (!Mirrored())
        return;
    const RowText* text = TextOf(item);
    TextArena* arena = TextArena::OwnerOf(text);
    if (arena != nullptr && arena != arena_sent_) {
        // The GUI copy keeps the text's arena alive for as long as it may paint the row.
        arena_sent_ = arena;
        batch_->Push(ListOp::KeepText(TextArenaRef(arena)));
    }
    ListOp op{ListOp::Kind::kInsert};
    op.row = row;
    op.level = item->level_;
    op.flag = item->expanded_;
    op.serial = item->serial_;
    op.text = text;
    batch_->Push(std::move(op));
}

void BOutlineListView::QueueExpanded(int32 row, bool expanded)
{
    ListOp op{ListOp::Kind::kSetExpanded};
    op.row = row;
    op.flag = expanded;
    Queue(std::move(op));
}

// The item keeps the expanded flag it came with, which Expand or Collapse may have set before it
// was in the list. A top-level row has nothing above it in the tree that could hide it, so the
// shown count always grows by one.
bool BOutlineListView::AddItem(BListItem* item)
{
    if (item == nullptr || Holds(item))
        return false;
    const int32 row = static_cast<int32>(rows_.size());
    rows_.push_back(item);
    item->list_epoch_ = epoch_;
    item->serial_ = next_serial_++;
    item->level_ = 0;
    item->index_hint_ = row;
    item->selected_ = false;
    last_top_level_ = row;
    ++shown_count_;
    QueueInsert(item, row);
    return true;
}

// The new row goes just past the superitem's subtree. With levels 0 1 0 and the first row as
// superitem, the item lands at row 2, and the last top-level row moves from 2 to 3.
bool BOutlineListView::AddUnder(BListItem* item, BListItem* superitem)
{
    if (item == nullptr || Holds(item) || !Holds(superitem))
        return false;
    const int32 super_row = FindRow(superitem);
    if (super_row < 0)
        return false;
    // Results stream in under the last top-level row, whose rows run to the end of the list.
    const int32 row =
        super_row == last_top_level_ ? static_cast<int32>(rows_.size()) : SubtreeEnd(super_row);
    // Asked before the row goes in, while shown_count_ and rows_ still agree, because IsShownAt
    // takes a shortcut that compares the two. The new row is shown only if its superitem is both
    // shown and expanded.
    const bool shown = superitem->expanded_ && IsShownAt(super_row);
    if (row < static_cast<int32>(rows_.size())) {
        rows_.insert(rows_.begin() + row, item);
        if (row <= last_top_level_)
            ++last_top_level_;
    } else {
        rows_.push_back(item);
    }
    InsertRow(item, row, superitem);
    if (shown)
        ++shown_count_;
    return true;
}

// Fills in an item that the caller has already placed in rows_, and queues it; rows_ itself is not
// changed here.
void BOutlineListView::InsertRow(BListItem* item, int32 row, BListItem* superitem)
{
    item->list_epoch_ = epoch_;
    item->serial_ = next_serial_++;
    // The level stops at 65535. Without the cap, a child of a row that deep would wrap to 0 and
    // read as a top-level row.
    item->level_ = static_cast<uint16>(std::min<uint32>(superitem->level_ + 1u, UINT16_MAX));
    item->index_hint_ = row;
    item->selected_ = false;
    QueueInsert(item, row);
}

// Works in a fixed order: the counts and the subtree's end are read from the rows while they are
// intact, the items are released, the rows are erased, and only then is the selection rebuilt.
BListItem* BOutlineListView::RemoveItem(int32 full_index)
{
    if (full_index < 0 || full_index >= static_cast<int32>(rows_.size()))
        return nullptr;
    BListItem* removed = rows_[full_index];
    const int32 end = SubtreeEnd(full_index);
    // Counts the rows that disappear from view, not those that leave the list. An expanded row
    // over a collapsed child with one row of its own, and a second child, takes 3 off the shown
    // count though 4 rows go.
    if (IsShownAt(full_index))
        shown_count_ -= 1 + (removed->expanded_ ? ShownUnder(full_index) : 0);
    ListOp op{ListOp::Kind::kRemove};
    // One op stands for the whole subtree; no op is queued for the rows under this one.
    op.row = full_index;
    Queue(std::move(op));
    // The GUI lets go of texts stored alone with their rows: should one of them come back, it
    // has to be kept again.
    arena_sent_ = nullptr;

    bool selection_changed = false;
    // Release clears the epoch, which is how the rebuild of the selection below tells the removed
    // items from the rest. Their selected flags stay set until ChangeSelection clears them along
    // with the old selection.
    for (int32 row = full_index; row < end; ++row) {
        BListItem* item = rows_[row];
        selection_changed |= item->selected_;
        unchecked_.erase(item);
        Release(item);
    }
    rows_.erase(rows_.begin() + full_index, rows_.begin() + end);

    // If the last top-level row went, the one before it is found by walking up to the nearest
    // level 0. If the removed rows lay above it, it moves up by their number: removing 3 rows at
    // row 2 takes it from 7 to 4. Removing a row below it changes nothing, as that row was in its
    // subtree.
    if (full_index == last_top_level_) {
        last_top_level_ = full_index - 1;
        while (last_top_level_ >= 0 && rows_[last_top_level_]->level_ != 0)
            --last_top_level_;
    } else if (full_index < last_top_level_) {
        last_top_level_ -= end - full_index;
    }
    if (selection_changed) {
        // The GUI dropped the rows with their selection itself; the target still hears of it.
        std::vector<BListItem*> kept;
        for (BListItem* item : selected_) {
            if (Holds(item))
                kept.push_back(item);
        }
        ChangeSelection(std::move(kept), 0);
    }
    return removed;
}

bool BOutlineListView::RemoveItem(BListItem* item)
{
    const int32 row = FindRow(item);
    return row >= 0 && RemoveItem(row) != nullptr;
}

void BOutlineListView::MakeEmpty()
{
    // Done first, because the selected flags sit on the items and would outlast the change of
    // epoch. The target hears of it with an index of -1.
    if (!selected_.empty())
        ChangeSelection({}, 0);
    // The items keep the old epoch, which is nobody's any more: none of them is touched, and the
    // row vector of a big list is freed on the background thread.
    epoch_ = NewEpoch();
    // Serials may start over because input carries the epoch too: serial 5 from before the
    // emptying cannot be taken for the new serial 5.
    next_serial_ = 1;
    if (rows_.size() > 4096)
        Discard(std::make_unique<std::deque<BListItem*>>(std::move(rows_)));
    // A moved-from deque is left in an unspecified state, so it is set to empty explicitly; a
    // small one is simply freed here.
    rows_ = {};
    unchecked_.clear();
    shown_count_ = 0;
    last_top_level_ = -1;
    // The clear carries the new epoch to the GUI copy, and HandleMirrorInput compares the epoch of
    // incoming input with it.
    ListOp op{ListOp::Kind::kClear};
    op.epoch = epoch_;
    Queue(std::move(op));
    arena_sent_ = nullptr;
}

int32 BOutlineListView::FullListCountItems() const
{
    return static_cast<int32>(rows_.size());
}

BListItem* BOutlineListView::FullListItemAt(int32 full_index) const
{
    if (full_index < 0 || full_index >= static_cast<int32>(rows_.size()))
        return nullptr;
    return rows_[full_index];
}

int32 BOutlineListView::FullListIndexOf(const BListItem* item) const
{
    return FindRow(item);
}

int32 BOutlineListView::CountItems() const
{
    return shown_count_;
}

// Walks the shown rows from the top, stepping over the subtree of each collapsed one. With a
// collapsed row 0 over rows 1 and 2, shown position 1 is row 3.
BListItem* BOutlineListView::ItemAt(int32 index) const
{
    if (index < 0 || index >= shown_count_)
        return nullptr;
    // With nothing hidden, shown and row positions are the same, which spares the walk.
    if (AllShown())
        return rows_[index];
    int32 shown = 0;
    for (int32 row = 0; row < static_cast<int32>(rows_.size());) {
        if (shown == index)
            return rows_[row];
        ++shown;
        row = rows_[row]->expanded_ ? row + 1 : SubtreeEnd(row);
    }
    return nullptr;
}

// The same walk as in ItemAt, but towards a known row. If a collapsed row above hides the target,
// the step over that subtree passes it and the loop ends without a match.
int32 BOutlineListView::IndexOf(const BListItem* item) const
{
    const int32 target = FindRow(item);
    if (target < 0 || AllShown())
        return target;
    int32 shown = 0;
    for (int32 row = 0; row <= target;) {
        if (row == target)
            return shown;
        ++shown;
        row = rows_[row]->expanded_ ? row + 1 : SubtreeEnd(row);
    }
    return -1;  // skipped: under a collapsed row
}

// In depth-first order the parent is the nearest row above with a lower level; rows in between are
// siblings or their subtrees. The item is read only after FindRow has found it, which also rules
// out null.
BListItem* BOutlineListView::Superitem(const BListItem* item) const
{
    const int32 row = FindRow(item);
    if (row < 0 || item->level_ == 0)
        return nullptr;
    for (int32 above = row - 1; above >= 0; --above) {
        if (rows_[above]->level_ < item->level_)
            return rows_[above];
    }
    return nullptr;
}

// Null stands for the whole list, whose direct children are the rows at level 0. Rows hidden under
// collapsed ones count too, and an item that is not in the list gives 0.
int32 BOutlineListView::CountItemsUnder(const BListItem* item, bool one_level_only) const
{
    int32 first = 0;
    int32 end = static_cast<int32>(rows_.size());
    uint32 child_level = 0;
    if (item != nullptr) {
        const int32 row = FindRow(item);
        if (row < 0)
            return 0;
        first = row + 1;
        end = SubtreeEnd(row);
        child_level = item->level_ + 1;
    }
    if (!one_level_only)
        return end - first;
    int32 count = 0;
    for (int32 row = first; row < end; ++row)
        count += rows_[row]->level_ == child_level;
    return count;
}

void BOutlineListView::Expand(BListItem* item)
{
    if (item == nullptr)
        return;
    const int32 row = FindRow(item);
    // Outside the list only the flag is kept; it takes effect when the item is added.
    if (row < 0) {
        item->expanded_ = true;
        return;
    }
    if (item->expanded_)
        return;
    item->expanded_ = true;
    // ShownUnder leaves out rows under collapsed descendants: expanding a row with two children,
    // one of them collapsed over five rows, adds 2 and not 7. If this row is itself hidden, the
    // count stays as it is.
    if (IsShownAt(row))
        shown_count_ += ShownUnder(row);
    QueueExpanded(row, true);
}

void BOutlineListView::Collapse(BListItem* item)
{
    if (item == nullptr)
        return;
    const int32 row = FindRow(item);
    if (row < 0) {
        item->expanded_ = false;
        return;
    }
    if (!item->expanded_)
        return;
    // ShownUnder does not look at this row's own flag, so it gives the same number here as it gave
    // Expand, and the two cancel out.
    if (IsShownAt(row))
        shown_count_ -= ShownUnder(row);
    item->expanded_ = false;
    QueueExpanded(row, false);

    // Rows that are no longer shown cannot stay selected.
    const int32 end = SubtreeEnd(row);
    // The collapsed row itself stays selected. Collapsing row 4 whose subtree ends at 9 drops
    // selected rows 5 to 8 and keeps the others.
    std::vector<BListItem*> kept;
    for (BListItem* selected : selected_) {
        const int32 at = FindRow(selected);
        if (at <= row || at >= end)
            kept.push_back(selected);
    }
    if (kept.size() != selected_.size())
        ChangeSelection(std::move(kept), 0);
}

bool BOutlineListView::IsExpanded(int32 full_index) const
{
    const BListItem* item = FullListItemAt(full_index);
    return item != nullptr && item->expanded_;
}

// The selection is held in the order it was made, so shown positions are sorted first: after
// picking 7 and then 2, index 0 gives 2.
int32 BOutlineListView::CurrentSelection(int32 index) const
{
    if (index < 0 || index >= static_cast<int32>(selected_.size()))
        return -1;
    if (selected_.size() == 1)
        return IndexOf(selected_.front());
    std::vector<int32> shown;
    shown.reserve(selected_.size());
    for (const BListItem* item : selected_)
        shown.push_back(IndexOf(item));
    std::sort(shown.begin(), shown.end());
    return shown[index];
}

// A position that is not shown leaves the selection alone. A single-selection list ignores
// `extend`.
void BOutlineListView::Select(int32 index, bool extend)
{
    BListItem* item = ItemAt(index);
    if (item == nullptr)
        return;
    if (type_ == B_SINGLE_SELECTION_LIST || !extend) {
        ChangeSelection({item}, 0);
        return;
    }
    // Keeps an item from entering the selection twice.
    if (item->selected_)
        return;
    std::vector<BListItem*> selection = selected_;
    selection.push_back(item);
    ChangeSelection(std::move(selection), 0);
}

void BOutlineListView::DeselectAll()
{
    ChangeSelection({}, 0);
}

// Deletes the message set before; null stops the notices.
void BOutlineListView::SetSelectionMessage(BMessage* message)
{
    selection_message_.reset(message);
}

// Every change of the selection comes through here, so that the item flags, the GUI copy and the
// target stay in step. `echo_of` is the sequence number of the user input being answered, or 0 for
// the kit's own changes. The comparison includes order, so the same rows picked in another order
// count as a change.
void BOutlineListView::ChangeSelection(std::vector<BListItem*> selection, uint64 echo_of)
{
    const bool changed = selection != selected_;
    if (!changed && echo_of == 0)
        return;
    for (BListItem* item : selected_)
        item->selected_ = false;
    selected_ = std::move(selection);
    for (BListItem* item : selected_)
        item->selected_ = true;
    // The user's own selection is answered too: a change the kit queued before it may still be
    // on its way and would otherwise leave the widget showing something else.
    QueueSelection(echo_of);
    // A copy is sent so that the index is not added to the stored message. An echo that changes
    // nothing is queued for the widget but not announced to the target.
    if (changed && selection_message_) {
        BMessage message(*selection_message_);
        message.AddInt32("index", CurrentSelection(0));
        Invoke(&message);
    }
}

// The first op replaces the widget's selection and the others add to it: rows 3, 8 and 5 become
// select-only 3, add 8, add 5. Row -1 stands for an empty selection.
void BOutlineListView::QueueSelection(uint64 echo_of)
{
    if (!Mirrored())
        return;
    ListOp only{ListOp::Kind::kSelectOnly};
    only.echo_of = echo_of;
    only.row = selected_.empty() ? -1 : FindRow(selected_.front());
    Queue(std::move(only));
    for (size_t i = 1; i < selected_.size(); ++i) {
        ListOp add{ListOp::Kind::kAddToSelection};
        add.echo_of = echo_of;
        add.row = FindRow(selected_[i]);
        Queue(std::move(add));
    }
}

BHandler* BOutlineListView::DefaultTarget() const
{
    return Window();
}

// Tries the hint, then one row up, one row down, two up and so on. With a hint of 7 and two rows
// since removed above, it looks at 7, 6, 8 and finds the item at 5. The clamp lets a stale hint
// past the end, or the -1 of a released item, still start at a real row.
template <class Matches>
int32 BOutlineListView::FindNear(int32 hint, Matches&& matches) const
{
    const int32 count = static_cast<int32>(rows_.size());
    if (count == 0)
        return -1;
    hint = std::clamp(hint, 0, count - 1);
    for (int32 distance = 0; hint - distance >= 0 || hint + distance < count; ++distance) {
        for (int32 row : {hint - distance, hint + distance}) {
            if (row >= 0 && row < count && matches(*rows_[row])) {
                rows_[row]->index_hint_ = row;
                return row;
            }
        }
    }
    return -1;
}

// Holds settles absent items without a search, which would otherwise visit every row before
// failing.
int32 BOutlineListView::FindRow(const BListItem* item) const
{
    if (!Holds(item))
        return -1;
    return FindNear(item->index_hint_, [item](const BListItem& row) { return &row == item; });
}

// Needs a valid row. With levels 0 1 2 1 0, the subtree of row 1 ends at 3; a row with nothing
// under it ends at the next row.
int32 BOutlineListView::SubtreeEnd(int32 row) const
{
    const uint32 level = rows_[row]->level_;
    const int32 count = static_cast<int32>(rows_.size());
    int32 end = row + 1;
    while (end < count && rows_[end]->level_ > level)
        ++end;
    return end;
}

// Climbs from parent to parent: each row above with a lower level is the next ancestor, and
// siblings are passed over. Only the ancestors' flags matter, so a collapsed row can itself be
// shown.
bool BOutlineListView::IsShownAt(int32 row) const
{
    if (AllShown())
        return true;
    uint32 level = rows_[row]->level_;
    for (int32 above = row - 1; above >= 0 && level > 0; --above) {
        if (rows_[above]->level_ < level) {
            if (!rows_[above]->expanded_)
                return false;
            level = rows_[above]->level_;
        }
    }
    return true;
}

// Counts as if the row were shown and expanded, whatever its state; the callers check that first.
int32 BOutlineListView::ShownUnder(int32 row) const
{
    const uint32 level = rows_[row]->level_;
    const int32 count = static_cast<int32>(rows_.size());
    int32 shown = 0;
    for (int32 below = row + 1; below < count && rows_[below]->level_ > level;) {
        ++shown;
        below = rows_[below]->expanded_ ? below + 1 : SubtreeEnd(below);
    }
    return shown;
}

// The member keeps the prefix for the snapshot of a later attach, while the posted call carries
// its own copy for the view that exists now.
void BOutlineListView::SetQuietPrefix(const char* prefix)
{
    quiet_prefix_ = prefix != nullptr ? prefix : "";
    kit_internal::PostToMirror<kit_internal::OutlineListMirror>(
        *this, [prefix = quiet_prefix_](kit_internal::OutlineListMirror& m) mutable {
            if (kit_internal::OutlineView* view = m.View())
                view->SetQuietPrefix(std::move(prefix));
        });
}

std::unique_ptr<kit_internal::ViewMirror> BOutlineListView::MakeMirror() const
{
    // The GUI copy starts as a snapshot of the rows; every later change reaches it through the
    // batch, in order.
    batch_ = std::make_shared<kit_internal::ListBatch>();
    kit_internal::OutlineSnapshot snapshot;
    snapshot.epoch = epoch_;
    snapshot.quiet_prefix = quiet_prefix_;
    snapshot.check_marks = check_marks_;
    snapshot.rewrite = rewrite_;
    snapshot.speech = speech_;
    // The loop leaves the last arena of the snapshot here, so a following insert with a text from
    // the same arena need not send it again.
    arena_sent_ = nullptr;
    for (const BListItem* item : rows_) {
        const RowText* text = TextOf(item);
        TextArena* arena = TextArena::OwnerOf(text);
        if (arena != nullptr && arena != arena_sent_) {
            snapshot.arenas.push_back(TextArenaRef(arena));
            arena_sent_ = arena;
        }
        snapshot.rows.Insert(
            snapshot.rows.Count(),
            OutlineRows::NewRow{text, item->serial_, item->level_, item->expanded_});
    }
    for (const BListItem* item : selected_)
        snapshot.selection.push_back(FindRow(item));
    // Only unchecked rows are passed on, as a row counts as checked until it is unchecked.
    for (const BListItem* item : unchecked_)
        snapshot.rows.SetChecked(FindRow(item), false);
    return std::make_unique<kit_internal::OutlineListMirror>(batch_, std::move(snapshot), type_);
}

// Serials start at 1, so 0 names no row. For a row that has gone, the search visits the whole list
// and gives null.
BListItem* BOutlineListView::FindBySerial(uint32 serial, int32 hint) const
{
    if (serial == 0)
        return nullptr;
    const int32 row =
        FindNear(hint, [serial](const BListItem& item) { return item.serial_ == serial; });
    return row < 0 ? nullptr : rows_[row];
}

void BOutlineListView::HandleMirrorInput(BMessage* input)
{
    // Stays 0 if the field is missing, which matches no list, so such input finds no rows.
    int64 epoch = 0;
    input->FindInt64(kit_internal::kListEpochField, &epoch);
    if (input->what != kit_internal::kListSelectInput &&
        input->what != kit_internal::kListExpandInput &&
        input->what != kit_internal::kListInvokeInput &&
        input->what != kit_internal::kListCheckInput) {
        BView::HandleMirrorInput(input);
        return;
    }
    // Input about rows of an earlier emptying of the list names nothing that is still there.
    const bool current = static_cast<uint32>(epoch) == epoch_;
    // Finds the row for the input's `index`-th serial. The hint only speeds up the search: a
    // missing or outdated one still leads to the right row.
    auto row_at = [&](int32 index) -> BListItem* {
        int64 serial = 0;
        int32 hint = 0;
        if (!current || input->FindInt64(kit_internal::kListSerialField, index, &serial) != B_OK)
            return nullptr;
        input->FindInt32(kit_internal::kListHintField, index, &hint);
        return FindBySerial(static_cast<uint32>(serial), hint);
    };
    switch (input->what) {
    case kit_internal::kListSelectInput: {
        int64 seq = 0;
        input->FindInt64(kit_internal::kListSeqField, &seq);
        std::vector<BListItem*> selection;
        int32 count = 0;
        input->GetInfo(kit_internal::kListSerialField, nullptr, &count);
        for (int32 i = 0; i < count; ++i) {
            // A row removed since the user picked it is simply not selected.
            if (BListItem* item = row_at(i))
                selection.push_back(item);
            // Stops at the first row that is still there, not simply at the first one named.
            if (type_ == B_SINGLE_SELECTION_LIST && !selection.empty())
                break;
        }
        // Called even when no named row is left, so that the widget always gets an answer to its
        // sequence number.
        ChangeSelection(std::move(selection), static_cast<uint64>(seq));
        break;
    }
    case kit_internal::kListExpandInput: {
        bool expanded = true;
        input->FindBool(kit_internal::kListExpandedField, &expanded);
        BListItem* item = row_at(0);
        if (item == nullptr)
            break;
        // Answered even when the kit agrees already: an earlier change of the kit's may be
        // on its way to the widget and would otherwise undo what the user did.
        if (item->expanded_ == expanded)
            QueueExpanded(FindRow(item), expanded);
        else if (expanded)
            Expand(item);
        else
            Collapse(item);
        break;
    }
    case kit_internal::kListCheckInput: {
        bool checked = true;
        input->FindBool(kit_internal::kListCheckedField, &checked);
        int32 count = 0;
        input->GetInfo(kit_internal::kListSerialField, nullptr, &count);
        bool changed = false;
        for (int32 i = 0; i < count; ++i) {
            if (BListItem* item = row_at(i)) {
                SetItemChecked(item, checked);
                changed = true;
            }
        }
        // Sent once for the whole input, however many rows it named, and not at all if none of
        // them is left.
        if (changed && check_message_ != nullptr)
            Invoke(check_message_.get());
        break;
    }
    case kit_internal::kListInvokeInput: {
        BListItem* item = row_at(0);
        if (item == nullptr || InvocationMessage() == nullptr)
            break;
        BMessage message(*InvocationMessage());
        message.AddInt32("index", IndexOf(item));
        Invoke(&message);
        break;
    }
    }
}

void BOutlineListView::SetCheckMarks(bool shown)
{
    check_marks_ = shown;
    kit_internal::PostToMirror<kit_internal::OutlineListMirror>(
        *this, [shown](kit_internal::OutlineListMirror& m) {
            if (kit_internal::OutlineView* view = m.View())
                view->SetCheckMarks(shown);
        });
}

// Only unchecked items are stored, so a newly added row is checked without an entry. An item
// outside the list is reported as not checked.
bool BOutlineListView::IsItemChecked(const BListItem* item) const
{
    return Holds(item) && !unchecked_.contains(item);
}

void BOutlineListView::QueueChecked(int32 row, bool checked)
{
    ListOp op{ListOp::Kind::kSetChecked};
    op.row = row;
    op.flag = checked;
    Queue(std::move(op));
}

void BOutlineListView::SetItemChecked(BListItem* item, bool checked)
{
    const int32 row = FindRow(item);
    if (row < 0)
        return;
    // Answered for every row, even one the kit agrees on already: the widget may have shown the
    // user's change before an earlier change of the kit's reaches it.
    for (int32 at = row, end = SubtreeEnd(row); at < end; ++at) {
        if (checked)
            unchecked_.erase(rows_[at]);
        else
            unchecked_.insert(rows_[at]);
        QueueChecked(at, checked);
    }
    // Comes after the subtree is done, since the parent's state is read from the rows under it.
    UpdateParentCheck(Superitem(item));
}

// Works upwards one parent at a time, so each level is settled before the one above reads it.
// Unchecking one of two children leaves the parent checked; unchecking the second unchecks it too.
// The recursion ends at a top-level row, whose Superitem is null and so has no row.
void BOutlineListView::UpdateParentCheck(BListItem* item)
{
    const int32 row = FindRow(item);
    if (row < 0)
        return;
    bool any = false;
    for (int32 at = row + 1, end = SubtreeEnd(row); at < end && !any; ++at)
        any = !unchecked_.contains(rows_[at]);
    if (any)
        unchecked_.erase(item);
    else
        unchecked_.insert(item);
    QueueChecked(row, any);
    UpdateParentCheck(Superitem(item));
}

// Deletes the message set before. The program's own SetItemChecked calls do not post it; only
// check input from the widget does.
void BOutlineListView::SetCheckMessage(BMessage* message)
{
    check_message_.reset(message);
}

void BOutlineListView::SetRowRewrite(std::shared_ptr<const RowRewrite> rewrite)
{
    // Copied before the parameter is moved into the posted call, so that the list still has it for
    // the snapshot of a later attach.
    rewrite_ = rewrite;
    kit_internal::PostToMirror<kit_internal::OutlineListMirror>(
        *this, [rewrite = std::move(rewrite)](kit_internal::OutlineListMirror& m) mutable {
            if (kit_internal::OutlineView* view = m.View())
                view->SetRowRewrite(std::move(rewrite));
        });
}

void BOutlineListView::SetRowSpeech(std::shared_ptr<const RowSpeech> speech)
{
    speech_ = speech;
    kit_internal::PostToMirror<kit_internal::OutlineListMirror>(
        *this, [speech = std::move(speech)](kit_internal::OutlineListMirror& m) mutable {
            if (kit_internal::OutlineView* view = m.View())
                view->SetRowSpeech(std::move(speech));
        });
}
