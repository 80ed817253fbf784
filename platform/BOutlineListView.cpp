/*
 * Keeps an outline as one flat vector in display order, where the levels alone tell which rows lie
 * under which, and keeps a GUI-side copy in step with it. MakeMirror starts that copy from a
 * snapshot and opens the batch; from then on adding, removing, expanding and selecting also queue
 * a ListOp that names the row by its node. User input returns through HandleMirrorInput, which
 * looks rows up by id, since they may have moved or gone, and runs the same selection and
 * expansion code. shown_count_, last_top_level_ and the items' index_hint_ spare common calls a
 * full walk.
 */
#include "platform/BOutlineListView.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/BStringItem.h"
#include "platform/BWindow.h"
#include "platform/internal/ListBatch.h"
#include "platform/internal/OutlineListInput.h"
#include "platform/internal/OutlineListMirror.h"

using kit_internal::ListNode;
using kit_internal::ListOp;

namespace {

// The GUI copy of `item`'s row: it shares the item's text when the item has one.
std::unique_ptr<ListNode> MakeNode(const BListItem* item, int32 row)
{
    // One shared empty string serves the rows without text, so such a row allocates no string.
    static const auto no_text = std::make_shared<const std::string>();
    const auto* string_item = dynamic_cast<const BStringItem*>(item);
    return std::make_unique<ListNode>(item->Id(), string_item ? string_item->SharedText() : no_text, row,
                                      item->IsExpanded());
}

}  // namespace

BOutlineListView::BOutlineListView(BRect frame, const char* name, list_view_type type, uint32 resizing_mode,
                                   uint32 flags)
    : BView(frame, name, resizing_mode, flags), type_(type)
{
}

// The items outlive the list, so they are unhooked here; with list_ still set, AddItem and
// AddUnder of another list would refuse them.
BOutlineListView::~BOutlineListView()
{
    for (BListItem* item : rows_) {
        item->list_ = nullptr;
        item->node_ = nullptr;
        item->selected_ = false;
    }
}

// Tells whether changes have to be queued, and drops the batch once the view has left its window.
// Until MakeMirror sets batch_, a list being filled queues nothing: the snapshot will pick up its
// rows.
bool BOutlineListView::Mirrored() const
{
    if (batch_ && Window() == nullptr) {
        // Detached: the mirror has been reset with its copy of the rows, so the nodes the items
        // name are gone. The next attach snapshots the list afresh.
        batch_.reset();
    }
    return batch_ != nullptr;
}

void BOutlineListView::Queue(ListOp op) const
{
    if (Mirrored())
        batch_->Push(std::move(op));
}

// Appends a top-level row, overriding the level the item was made with. Returns false for null and
// for an item that is already in a list, this one included.
bool BOutlineListView::AddItem(BListItem* item)
{
    if (item == nullptr || item->list_ != nullptr)
        return false;
    const int32 row = static_cast<int32>(rows_.size());
    rows_.push_back(item);
    item->list_ = this;
    item->level_ = 0;
    item->index_hint_ = row;
    item->selected_ = false;
    last_top_level_ = row;
    // A top-level row has no superitem that could hide it, so it counts as shown at once.
    ++shown_count_;
    if (Mirrored()) {
        ListOp op{ListOp::Kind::kAppend};
        op.node = MakeNode(item, row);
        // Taken before the op is moved away: the move hands over ownership but leaves the node at
        // its address, so node_ still names it.
        item->node_ = op.node.get();
        Queue(std::move(op));
    }
    return true;
}

// Makes the item the last child of superitem, placed behind that row's whole subtree. With levels
// 0, 1, 2, 0, an item added under row 0 goes in at row 3 with level 1.
bool BOutlineListView::AddUnder(BListItem* item, BListItem* superitem)
{
    if (item == nullptr || item->list_ != nullptr || superitem == nullptr || superitem->list_ != this)
        return false;
    const int32 super_row = FindRow(superitem);
    if (super_row < 0)
        return false;
    // Results stream in under the last top-level row, whose rows run to the end of the list.
    const int32 row = super_row == last_top_level_ ? static_cast<int32>(rows_.size()) : SubtreeEnd(super_row);
    // A new row is visible when its superitem is both expanded and visible itself. An expanded
    // superitem below a collapsed row adds nothing to the count.
    const bool shown = superitem->expanded_ && IsShownAt(super_row);
    if (row < static_cast<int32>(rows_.size())) {
        // Inserting in front of the last top-level row pushes that row down. With levels 0, 1, 0
        // and last_top_level_ 2, adding under row 0 inserts at row 2, and last_top_level_ becomes
        // 3.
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

// Completes AddUnder after the item is in rows_: sets its list state and queues its node. The op's
// target is the superitem's node; AddItem leaves the target unset for a top-level row.
void BOutlineListView::InsertRow(BListItem* item, int32 row, BListItem* superitem)
{
    item->list_ = this;
    item->level_ = superitem->level_ + 1;
    item->index_hint_ = row;
    item->selected_ = false;
    if (Mirrored()) {
        ListOp op{ListOp::Kind::kAppend};
        op.target = superitem->node_;
        op.node = MakeNode(item, row);
        item->node_ = op.node.get();
        Queue(std::move(op));
    }
}

// Takes out the row with its whole subtree and returns the row's item, or null when the index is
// out of range. The items removed along with it are not deleted either, so the caller has to keep
// track of them.
BListItem* BOutlineListView::RemoveItem(int32 full_index)
{
    if (full_index < 0 || full_index >= static_cast<int32>(rows_.size()))
        return nullptr;
    BListItem* removed = rows_[full_index];
    // The end and the shown count are worked out while the rows are still in place; after the
    // erase the levels they rest on are gone.
    const int32 end = SubtreeEnd(full_index);
    if (IsShownAt(full_index))
        shown_count_ -= 1 + (removed->expanded_ ? ShownUnder(full_index) : 0);
    if (Mirrored()) {
        // One op covers the subtree, and it has to be built before the loop below clears node_.
        ListOp op{ListOp::Kind::kRemove};
        op.target = removed->node_;
        Queue(std::move(op));
    }

    bool selection_changed = false;
    for (int32 row = full_index; row < end; ++row) {
        BListItem* item = rows_[row];
        selection_changed |= item->selected_;
        item->list_ = nullptr;
        item->node_ = nullptr;
        item->index_hint_ = -1;
    }
    rows_.erase(rows_.begin() + full_index, rows_.begin() + end);

    // If the last top-level row went, its subtree reached the end of the list, so the search for
    // the new one goes upwards and ends at -1 in an empty list. If rows above it went, it moves up
    // by their number: removing rows 1 to 3 turns 6 into 3.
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
            if (item->list_ == this)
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

// Unhooks the items without deleting them. selected_ is emptied last, through ChangeSelection,
// which also clears the selected_ flag of the items and reports the change when the list is
// already empty.
void BOutlineListView::MakeEmpty()
{
    for (BListItem* item : rows_) {
        item->list_ = nullptr;
        item->node_ = nullptr;
        item->index_hint_ = -1;
    }
    rows_.clear();
    shown_count_ = 0;
    last_top_level_ = -1;
    Queue(ListOp{ListOp::Kind::kClear});
    if (!selected_.empty())
        ChangeSelection({}, 0);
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

// Turns an index among the shown rows into an item, jumping over the subtree of each collapsed
// row. With A collapsed over a1 and followed by B, index 1 goes from row 0 straight to row 2 and
// gives B.
BListItem* BOutlineListView::ItemAt(int32 index) const
{
    if (index < 0 || index >= shown_count_)
        return nullptr;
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

// The reverse of ItemAt, by the same walk. A jump over a collapsed subtree can pass the target,
// which ends the loop: in the example there, a1 gives -1 and B gives 1.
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

BListItem* BOutlineListView::Superitem(const BListItem* item) const
{
    const int32 row = FindRow(item);
    if (row < 0 || item->level_ == 0)
        return nullptr;
    // Rows of the same or a deeper level on the way up are siblings and their subtrees; the first
    // lower level is the parent.
    for (int32 above = row - 1; above >= 0; --above) {
        if (rows_[above]->level_ < item->level_)
            return rows_[above];
    }
    return nullptr;
}

// A null item stands for the list itself: the whole vector is counted, or its level 0 rows when
// one_level_only is set. An item that is not in this list gives 0.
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

// Opens a row and adds to shown_count_ the rows that this reveals, which is none while the row
// itself is hidden. For an item in no list just the flag is set, and it takes effect when the item
// is added.
void BOutlineListView::Expand(BListItem* item)
{
    if (item == nullptr)
        return;
    const int32 row = FindRow(item);
    if (row < 0) {
        item->expanded_ = true;
        return;
    }
    if (item->expanded_)
        return;
    item->expanded_ = true;
    if (IsShownAt(row))
        shown_count_ += ShownUnder(row);
    // node_ may be null or left over from an earlier mirror here; Queue drops the op when there is
    // no mirror, so such a pointer goes nowhere.
    ListOp op{ListOp::Kind::kSetExpanded};
    op.target = item->node_;
    op.flag = true;
    Queue(std::move(op));
}

// Mirrors Expand, and then takes the rows it has hidden out of the selection. The collapsed row
// itself may stay selected.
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
    if (IsShownAt(row))
        shown_count_ -= ShownUnder(row);
    item->expanded_ = false;
    ListOp op{ListOp::Kind::kSetExpanded};
    op.target = item->node_;
    op.flag = false;
    Queue(std::move(op));

    // Rows that are no longer shown cannot stay selected.
    const int32 end = SubtreeEnd(row);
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

// Gives the index-th selected row as an index among the shown rows, in ascending order and not in
// the order of picking: after picking 5 and then 2, CurrentSelection(0) is 2. Past the end it
// gives -1, so a caller can loop until then.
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

// The index counts shown rows, as in ItemAt, and one that is out of range leaves the selection as
// it was. In a single-selection list extend has no effect.
void BOutlineListView::Select(int32 index, bool extend)
{
    BListItem* item = ItemAt(index);
    if (item == nullptr)
        return;
    if (type_ == B_SINGLE_SELECTION_LIST || !extend) {
        ChangeSelection({item}, 0);
        return;
    }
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

// Takes over the message and drops the previous one; null ends the notices.
void BOutlineListView::SetSelectionMessage(BMessage* message)
{
    selection_message_.reset(message);
}

// The one place where selected_ and the items' flags change together after a row has been added.
// echo_of is 0 for the kit's own changes and otherwise the sequence number of the user input being
// answered. Callers must have finished updating the rows, because the nodes and the index sent are
// read from them.
void BOutlineListView::ChangeSelection(std::vector<BListItem*> selection, uint64 echo_of)
{
    const bool changed = selection != selected_;
    if (!changed && echo_of == 0)
        return;
    // All old flags are cleared before the new ones are set, so an item in both selections ends up
    // selected, and one just removed from the list loses its flag.
    for (BListItem* item : selected_)
        item->selected_ = false;
    selected_ = std::move(selection);
    for (BListItem* item : selected_)
        item->selected_ = true;
    // The user's own selection is answered too: a change the kit queued before it may still be
    // on its way and would otherwise leave the widget showing something else.
    QueueSelection(echo_of);
    if (changed && selection_message_) {
        // The index goes into a copy, so the stored message does not gather one more "index" with
        // each change.
        BMessage message(*selection_message_);
        message.AddInt32("index", CurrentSelection(0));
        Invoke(&message);
    }
}

// Sends the whole selection rather than the difference: the first op replaces what the widget has,
// with a null target for an empty selection, and the others add to it. Three selected rows make
// one kSelectOnly and two kAddToSelection.
void BOutlineListView::QueueSelection(uint64 echo_of)
{
    if (!Mirrored())
        return;
    ListOp only{ListOp::Kind::kSelectOnly};
    only.echo_of = echo_of;
    only.target = selected_.empty() ? nullptr : selected_.front()->node_;
    Queue(std::move(only));
    for (size_t i = 1; i < selected_.size(); ++i) {
        ListOp add{ListOp::Kind::kAddToSelection};
        add.echo_of = echo_of;
        add.target = selected_[i]->node_;
        Queue(std::move(add));
    }
}

BHandler* BOutlineListView::DefaultTarget() const
{
    return Window();
}

// Finds an item's row, or -1 when it is null or not in this list. That check also means there is
// at least one row, which the clamp needs for a valid range.
int32 BOutlineListView::FindRow(const BListItem* item) const
{
    if (item == nullptr || item->list_ != this)
        return -1;
    const int32 count = static_cast<int32>(rows_.size());
    const int32 hint = std::clamp(item->index_hint_, 0, count - 1);
    // Rows move by as many places as were inserted or removed above them, so look outwards
    // from where the item was last seen.
    for (int32 distance = 0; distance < count; ++distance) {
        // With hint 10 and three rows inserted above, this tries 10, 9, 11, 8, 12, 7 and then 13.
        // The row found becomes the new hint, so the next lookup starts there.
        for (int32 row : {hint - distance, hint + distance}) {
            if (row >= 0 && row < count && rows_[row] == item) {
                rows_[row]->index_hint_ = row;
                return row;
            }
        }
        if (hint - distance < 0 && hint + distance >= count)
            break;
    }
    return -1;
}

// Gives the row just past the subtree, which is row + 1 for a row with nothing under it. For
// levels 0, 1, 2, 1, 0, row 0 gives 4 and row 1 gives 3.
int32 BOutlineListView::SubtreeEnd(int32 row) const
{
    const uint32 level = rows_[row]->level_;
    const int32 count = static_cast<int32>(rows_.size());
    int32 end = row + 1;
    while (end < count && rows_[end]->level_ > level)
        ++end;
    return end;
}

// Climbs from ancestor to ancestor, each being the nearest row above with a lower level, and stops
// at the first collapsed one. The row's own expanded state plays no part.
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

// Counts the rows visible under this one as if it were expanded, without reading its own flag.
// Expand can therefore call it after setting the flag and Collapse before clearing it.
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

std::unique_ptr<kit_internal::ViewMirror> BOutlineListView::MakeMirror() const
{
    // The GUI copy starts as a snapshot of the rows; every later change reaches it through the
    // batch, in order.
    batch_ = std::make_shared<kit_internal::ListBatch>();
    auto root = std::make_unique<ListNode>(0, nullptr, -1, true);
    std::vector<ListNode*> path;  // path[level]: the last node seen at that level
    for (int32 row = 0; row < static_cast<int32>(rows_.size()); ++row) {
        BListItem* item = rows_[row];
        // The adders never place a row more than one level below the row above it, so path already
        // holds the parent.
        ListNode* parent = item->level_ == 0 ? root.get() : path[item->level_ - 1];
        std::unique_ptr<ListNode> node = MakeNode(item, row);
        item->node_ = node.get();
        node->parent = parent;
        // The position among the siblings, not the row in the whole list.
        node->row = static_cast<int32>(parent->children.size());
        // Cuts off the previous sibling and everything below it. For levels 0, 1, 1 the third row
        // shortens path to one entry and then takes slot 1 itself.
        path.resize(item->level_);
        path.push_back(node.get());
        parent->children.push_back(ListNode::Child{std::move(node), 0});  // counted by the model
    }
    std::vector<ListNode*> selection;
    for (const BListItem* item : selected_)
        selection.push_back(item->node_);
    return std::make_unique<kit_internal::OutlineListMirror>(batch_, std::move(root), type_, std::move(selection));
}

namespace {

// "<id>:<hint>", as the mirror writes a selected row.
bool ParseRow(const std::string& text, uint64* id, int32* hint)
{
    // "17:4" gives id 17 and hint 4, and text without the colon is refused. A missing id reads as
    // 0, which FindById turns down; a wrong hint just makes the search longer.
    char* end = nullptr;
    *id = std::strtoull(text.c_str(), &end, 10);
    if (end == nullptr || *end != ':')
        return false;
    *hint = static_cast<int32>(std::strtol(end + 1, nullptr, 10));
    return true;
}

}  // namespace

// Searches outwards like FindRow, but compares ids, so input about a row that has since been
// removed finds nothing instead of following an old pointer. The empty list is ruled out before
// the clamp.
BListItem* BOutlineListView::FindById(uint64 id, int32 hint) const
{
    const int32 count = static_cast<int32>(rows_.size());
    if (id == 0 || count == 0)
        return nullptr;
    hint = std::clamp(hint, 0, count - 1);
    for (int32 distance = 0; hint - distance >= 0 || hint + distance < count; ++distance) {
        for (int32 row : {hint - distance, hint + distance}) {
            if (row >= 0 && row < count && rows_[row]->Id() == id) {
                rows_[row]->index_hint_ = row;
                return rows_[row];
            }
        }
    }
    return nullptr;
}

// Applies what the user did in the widget to the kit's rows. A field missing from the message
// keeps its default, and an id of 0 matches no row.
void BOutlineListView::HandleMirrorInput(BMessage* input)
{
    int64 id = 0;
    int32 hint = 0;
    input->FindInt64(kit_internal::kListIdField, &id);
    input->FindInt32(kit_internal::kListHintField, &hint);
    switch (input->what) {
        case kit_internal::kListSelectInput: {
            int64 seq = 0;
            input->FindInt64(kit_internal::kListSeqField, &seq);
            std::vector<BListItem*> selection;
            std::string row_text;
            for (int32 i = 0; input->FindString(kit_internal::kListRowsField, i, &row_text) == B_OK; ++i) {
                uint64 row_id = 0;
                int32 row_hint = 0;
                if (!ParseRow(row_text, &row_id, &row_hint))
                    continue;
                // A row removed since the user picked it is simply not selected.
                if (BListItem* item = FindById(row_id, row_hint))
                    selection.push_back(item);
                if (type_ == B_SINGLE_SELECTION_LIST)
                    break;
            }
            // The sequence number makes ChangeSelection send an answer even when the selection is
            // the same.
            ChangeSelection(std::move(selection), static_cast<uint64>(seq));
            break;
        }
        case kit_internal::kListExpandInput: {
            bool expanded = true;
            input->FindBool(kit_internal::kListExpandedField, &expanded);
            BListItem* item = FindById(static_cast<uint64>(id), hint);
            if (item == nullptr)
                break;
            // Answered even when the kit agrees already: an earlier change of the kit's may be
            // on its way to the widget and would otherwise undo what the user did.
            if (item->expanded_ == expanded) {
                ListOp op{ListOp::Kind::kSetExpanded};
                op.target = item->node_;
                op.flag = expanded;
                Queue(std::move(op));
            } else if (expanded) {
                // Expand and Collapse queue the answering op themselves, as the state differs
                // here.
                Expand(item);
            } else {
                Collapse(item);
            }
            break;
        }
        case kit_internal::kListInvokeInput: {
            BListItem* item = FindById(static_cast<uint64>(id), hint);
            if (item == nullptr || InvocationMessage() == nullptr)
                break;
            // Works on a copy, as in ChangeSelection; the index is the one among shown rows, or -1
            // if the row has been hidden in the meantime.
            BMessage message(*InvocationMessage());
            message.AddInt32("index", IndexOf(item));
            Invoke(&message);
            break;
        }
        default:
            BView::HandleMirrorInput(input);
            break;
    }
}
