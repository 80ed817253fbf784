/*
 * Keeps an outline as one flat list in which a row's subtree is the stretch of deeper rows right
 * after it. Sorted lists of the collapsed and selected positions sit beside the rows, and
 * inserting or removing rows shifts them so that they go on naming the same rows. HiddenRuns
 * derives the hidden stretches from the collapsed rows when they are next needed, and the
 * conversions between list positions and shown positions search those stretches instead of walking
 * the rows.
 */
#include "platform/internal/OutlineRows.h"

#include <algorithm>

namespace kit_internal {

OutlineRows::OutlineRows(Store rows) : rows_(std::move(rows))
{
    for (int32 row = 0; row < Count(); ++row) {
        // The flag and selected_ must agree, and selected_ starts empty.
        rows_[static_cast<size_t>(row)].selected = false;
        if (!At(row).expanded)
            collapsed_.push_back(row);
    }
    hidden_dirty_ = !collapsed_.empty();
}

void OutlineRows::Shift(std::vector<int32>& positions, int32 from, int32 by)
{
    // Needs sorted positions and keeps them sorted: inserting one row at 3 turns {1, 3, 7} into
    // {1, 4, 8}. For a negative shift, the positions in the removed range must be dropped first.
    for (auto it = std::lower_bound(positions.begin(), positions.end(), from);
         it != positions.end(); ++it)
        *it += by;
}

void OutlineRows::Drop(std::vector<int32>& positions, int32 begin, int32 end)
{
    // The end is exclusive: dropping 3 to 6 from {2, 4, 6} leaves {2, 6}.
    const auto first = std::lower_bound(positions.begin(), positions.end(), begin);
    const auto last = std::lower_bound(first, positions.end(), end);
    positions.erase(first, last);
}

void OutlineRows::Insert(int32 at, Row row)
{
    at = std::clamp(at, 0, Count());
    row.selected = false;
    if (at == Count()) {
        rows_.push_back(row);
    } else {
        rows_.insert(rows_.begin() + at, row);
        Shift(collapsed_, at, 1);
        Shift(selected_, at, 1);
        if (current_ >= at)
            ++current_;
    }
    // Done after the shift, which has moved any old entry for this position up by one, so no
    // duplicate arises.
    if (!row.expanded)
        collapsed_.insert(std::lower_bound(collapsed_.begin(), collapsed_.end(), at), at);
    Changed();
}

int32 OutlineRows::Remove(int32 at)
{
    if (at < 0 || at >= Count())
        return 0;
    const int32 end = SubtreeEnd(at);
    const int32 count = end - at;
    Changed();
    // Drop before shifting: removing rows 2 to 4 (end 5) takes {1, 3, 6} to {1, 6} and then to {1,
    // 3}.
    Drop(collapsed_, at, end);
    Drop(selected_, at, end);
    Shift(collapsed_, end, -count);
    Shift(selected_, end, -count);
    if (current_ >= end)
        current_ -= count;
    else if (current_ >= at)
        current_ = -1;
    rows_.erase(rows_.begin() + at, rows_.begin() + end);
    return count;
}

OutlineRows::Store OutlineRows::TakeAll()
{
    Store taken;
    taken.swap(rows_);
    collapsed_.clear();
    selected_.clear();
    current_ = -1;
    hidden_.clear();
    hidden_dirty_ = false;
    return taken;
}

void OutlineRows::SetExpanded(int32 row, bool expanded)
{
    // Leaving when nothing changes also ensures that the erase below finds this very row in
    // collapsed_.
    if (row < 0 || row >= Count() || At(row).expanded == expanded)
        return;
    rows_[static_cast<size_t>(row)].expanded = expanded;
    const auto at = std::lower_bound(collapsed_.begin(), collapsed_.end(), row);
    if (expanded)
        collapsed_.erase(at);
    else
        collapsed_.insert(at, row);
    hidden_dirty_ = true;
}

int32 OutlineRows::SubtreeEnd(int32 row) const
{
    // The row must exist. With levels 0, 1, 2, 1, 0 the subtree of row 1 ends at 3 and that of row
    // 0 at 4.
    const uint16 level = At(row).level;
    int32 end = row + 1;
    while (end < Count() && At(end).level > level)
        ++end;
    return end;
}

int32 OutlineRows::Parent(int32 row) const
{
    if (row < 0 || row >= Count())
        return -1;
    const uint16 level = At(row).level;
    // The nearest row above with a smaller level is the parent; a level 0 row has none and skips
    // the search.
    for (int32 above = row - 1; above >= 0 && level > 0; --above) {
        if (At(above).level < level)
            return above;
    }
    return -1;
}

const std::vector<OutlineRows::Hidden>& OutlineRows::HiddenRuns() const
{
    if (!hidden_dirty_)
        return hidden_;
    hidden_dirty_ = false;
    hidden_.clear();
    int32 hidden = 0;
    for (int32 row : collapsed_) {
        // Works because collapsed_ is ascending: an outer row comes first and its run covers
        // everything nested in it.
        if (!hidden_.empty() && row < hidden_.back().end)
            continue;  // inside a run already hidden by a row above
        if (!HasChildren(row))
            continue;
        const int32 end = SubtreeEnd(row);
        hidden += end - (row + 1);
        // Of 10 rows, collapsed row 2 hiding rows 3 to 5 gives {3, 6, 3, 3}: row 6 is shown at 3.
        // If row 7 hides 8 and 9, the next run is {8, 10, 5, 5}.
        hidden_.push_back(Hidden{row + 1, end, end - hidden, hidden});
    }
    return hidden_;
}

int32 OutlineRows::ShownCount() const
{
    const std::vector<Hidden>& runs = HiddenRuns();
    return Count() - (runs.empty() ? 0 : runs.back().hidden_until);
}

int32 OutlineRows::RowOfShown(int32 shown) const
{
    if (shown < 0 || shown >= ShownCount())
        return -1;
    const std::vector<Hidden>& runs = HiddenRuns();
    // The runs that lie before the shown row are those whose next shown row is at or before it.
    const auto after =
        std::upper_bound(runs.begin(), runs.end(), shown,
                         [](int32 value, const Hidden& run) { return value < run.shown_begin; });
    // The last run before the row carries the total hidden so far: with rows 3 to 5 hidden, shown
    // 3 is row 3 + 3 = 6.
    return after == runs.begin() ? shown : shown + std::prev(after)->hidden_until;
}

int32 OutlineRows::ShownOfRow(int32 row) const
{
    if (row < 0 || row >= Count())
        return -1;
    const std::vector<Hidden>& runs = HiddenRuns();
    const auto run =
        std::upper_bound(runs.begin(), runs.end(), row,
                         [](int32 value, const Hidden& hidden) { return value < hidden.end; });
    // The run found is the first to end after the row; if it also begins at or before the row, the
    // row is hidden.
    if (run != runs.end() && run->begin <= row)
        return -1;
    return run == runs.begin() ? row : row - std::prev(run)->hidden_until;
}

void OutlineRows::Select(int32 row, bool selected)
{
    if (row < 0 || row >= Count() || At(row).selected == selected)
        return;
    rows_[static_cast<size_t>(row)].selected = selected;
    const auto at = std::lower_bound(selected_.begin(), selected_.end(), row);
    if (selected)
        selected_.insert(at, row);
    else
        selected_.erase(at);
}

void OutlineRows::ClearSelection()
{
    // Visits just the selected rows, not the whole list, and leaves current_ as it is.
    for (int32 row : selected_)
        rows_[static_cast<size_t>(row)].selected = false;
    selected_.clear();
}

}  // namespace kit_internal
