/*
 * Stores an outline's rows as packed words and translates between row positions and shown
 * positions. Insert and Remove edit the words and carry along what is kept by position beside
 * them: the serial runs, the collapsed, selected and unchecked lists, and the current row. Those
 * lists must stay ascending and free of duplicates, because they are searched by bisection. The
 * tree is read from the levels alone: a subtree is the stretch of deeper rows straight after its
 * root. Shown positions rest on hidden_, which HiddenRuns() rebuilds at the first question after a
 * change has marked it dirty.
 */
#include "platform/interface/internal/OutlineRows.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kit_internal {

namespace {

// Orders serial runs by their first row.
constexpr auto kRowBefore = [](int32 row, const auto& run) { return row < run.row; };
// The same order with its arguments turned round: std::lower_bound passes the element first,
// std::upper_bound the value.
constexpr auto kRunBefore = [](const auto& run, int32 row) { return run.row < row; };

}  // namespace

OutlineRows::Word OutlineRows::MakeWord(const RowText* text, uint16 level)
{
    const auto address = static_cast<Word>(reinterpret_cast<uintptr_t>(text));
    // A null text has address 0 and packs directly, so at level 3 its word is 3 << 48 and Text()
    // gives null back.
    if ((address & ~kAddressMask) == 0 && (address & kFar) == 0)
        return address | (Word{level} << kLevelShift);
    far_.push_back(FarRow{text, level});
    // Index 5 becomes the word 11, and Text() and Level() shift it back to 5. Remove() leaves
    // entries of far_ in place, so the indices in other words stay valid.
    return (Word{far_.size() - 1} << 1) | kFar;
}

const RowText* OutlineRows::Text(int32 row) const
{
    const Word word = words_[static_cast<size_t>(row)];
    if ((word & kFar) != 0)
        return far_[word >> 1].text;
    return reinterpret_cast<const RowText*>(static_cast<uintptr_t>(word & kAddressMask));
}

uint16 OutlineRows::Level(int32 row) const
{
    const Word word = words_[static_cast<size_t>(row)];
    if ((word & kFar) != 0)
        return far_[word >> 1].level;
    return static_cast<uint16>(word >> kLevelShift);
}

uint32 OutlineRows::Serial(int32 row) const
{
    const auto run = RunOf(row);
    // In a run that starts at row 10 with serial 50, row 13 has serial 53.
    return run->serial + static_cast<uint32>(row - run->row);
}

bool OutlineRows::Holds(const std::vector<int32>& positions, int32 row)
{
    return std::binary_search(positions.begin(), positions.end(), row);
}

// The list stays ascending under a negative `by` only if no position is left in the gap being
// closed, which is why Remove() calls Drop() first.
void OutlineRows::Shift(std::vector<int32>& positions, int32 from, int32 by)
{
    for (auto it = std::lower_bound(positions.begin(), positions.end(), from);
         it != positions.end(); ++it)
        *it += by;
}

void OutlineRows::Drop(std::vector<int32>& positions, int32 begin, int32 end)
{
    const auto first = std::lower_bound(positions.begin(), positions.end(), begin);
    const auto last = std::lower_bound(first, positions.end(), end);
    positions.erase(first, last);
}

std::vector<OutlineRows::SerialRun>::iterator OutlineRows::RunOf(int32 row)
{
    // The first run that starts after `row` follows the one that holds it. There must be at least
    // one run, and the first must start at row 0, or there is nothing to step back to.
    return std::prev(std::upper_bound(serials_.begin(), serials_.end(), row, kRowBefore));
}

std::vector<OutlineRows::SerialRun>::const_iterator OutlineRows::RunOf(int32 row) const
{
    return std::prev(std::upper_bound(serials_.begin(), serials_.end(), row, kRowBefore));
}

std::vector<OutlineRows::SerialRun>::iterator OutlineRows::SplitAt(int32 row)
{
    const auto run = RunOf(row);
    if (run->row == row)
        return run;
    // Splitting the run {0, 100} at row 4 adds {4, 104}. The earlier run needs no edit, since a
    // run ends where the next begins.
    const uint32 serial = run->serial + static_cast<uint32>(row - run->row);
    return serials_.insert(std::next(run), SerialRun{row, serial});
}

void OutlineRows::JoinWithPrevious(size_t index)
{
    if (index == 0 || index >= serials_.size())
        return;
    const SerialRun& before = serials_[index - 1];
    const SerialRun& run = serials_[index];
    if (before.serial + static_cast<uint32>(run.row - before.row) == run.serial)
        serials_.erase(serials_.begin() + static_cast<std::ptrdiff_t>(index));
}

void OutlineRows::Insert(int32 at, const NewRow& row)
{
    at = std::clamp(at, 0, Count());
    if (at == Count()) {
        // Streaming rows: the last run grows, or a new one starts.
        if (serials_.empty() ||
            serials_.back().serial + static_cast<uint32>(at - serials_.back().row) != row.serial)
            serials_.push_back(SerialRun{at, row.serial});
        words_.push_back(MakeWord(row.text, row.level));
    } else {
        const auto split = SplitAt(at);  // may move the runs: begin() only after it
        const auto index = static_cast<size_t>(split - serials_.begin());
        // The new row gets a run of its own between the two halves. With serials 1 to 4 in rows 0
        // to 3, inserting serial 9 at row 2 turns {0, 1} into {0, 1}, {2, 9}, {3, 3}.
        for (size_t i = index; i < serials_.size(); ++i)
            ++serials_[i].row;
        serials_.insert(serials_.begin() + static_cast<std::ptrdiff_t>(index),
                        SerialRun{at, row.serial});
        // The later run is tried first: erasing it leaves `index` pointing at the new row's run,
        // while the other order could move it.
        JoinWithPrevious(index + 1);
        JoinWithPrevious(index);
        words_.insert(words_.begin() + at, MakeWord(row.text, row.level));
        // Appending needs no shift, because no listed position lies at or past the end.
        Shift(collapsed_, at, 1);
        Shift(selected_, at, 1);
        Shift(unchecked_, at, 1);
        if (current_ >= at)
            ++current_;
    }
    if (!row.expanded)
        collapsed_.insert(std::lower_bound(collapsed_.begin(), collapsed_.end(), at), at);
    // Changed() marks the hidden runs only while collapsed_ has entries, so it has to come after a
    // collapsed row has been added.
    Changed();
}

int32 OutlineRows::Remove(int32 at)
{
    if (at < 0 || at >= Count())
        return 0;
    const int32 end = SubtreeEnd(at);
    const int32 count = end - at;
    // Called before Drop(), which may empty collapsed_; after that Changed() would do nothing and
    // hidden_ would keep runs for rows that have left.
    Changed();
    Drop(collapsed_, at, end);
    Drop(selected_, at, end);
    Drop(unchecked_, at, end);
    Shift(collapsed_, end, -count);
    Shift(selected_, end, -count);
    Shift(unchecked_, end, -count);
    if (current_ >= end)
        current_ -= count;
    else if (current_ >= at)
        current_ = -1;
    if (end == Count()) {
        // A run that starts before `at` needs no edit here: it now simply ends at the new end of
        // the rows.
        serials_.erase(std::lower_bound(serials_.begin(), serials_.end(), at, kRunBefore),
                       serials_.end());
    } else {
        // The rows from `end` on start a run of their own, which takes the place of the runs
        // of the rows that leave.
        const auto split = SplitAt(end);  // may move the runs: begin() only after it
        const auto after = split - serials_.begin();
        const auto first =
            std::lower_bound(serials_.begin(), serials_.end(), at, kRunBefore) - serials_.begin();
        serials_.erase(serials_.begin() + first, serials_.begin() + after);
        for (auto i = static_cast<size_t>(first); i < serials_.size(); ++i)
            serials_[i].row -= count;
        // Taking out a row that stood between consecutive serials lets its neighbours join: {0,
        // 1}, {2, 9}, {3, 3} without row 2 is {0, 1}, {2, 3}, which is one run again.
        JoinWithPrevious(static_cast<size_t>(first));
    }
    // The words go last, since the subtree's extent and the test against Count() are read from
    // them.
    words_.erase(words_.begin() + at, words_.begin() + end);
    return count;
}

OutlineRows OutlineRows::TakeAll()
{
    OutlineRows taken;
    // far_ travels with the words that index it, and this object is left as if newly made, with no
    // current row.
    std::swap(taken, *this);
    return taken;
}

void OutlineRows::SetExpanded(int32 row, bool expanded)
{
    if (row < 0 || row >= Count())
        return;
    const auto at = std::lower_bound(collapsed_.begin(), collapsed_.end(), row);
    const bool collapsed = at != collapsed_.end() && *at == row;
    // `collapsed` is the opposite of the present state, so it differs from `expanded` exactly when
    // the row is already as asked.
    if (collapsed != expanded)
        return;
    if (expanded)
        collapsed_.erase(at);
    else
        collapsed_.insert(at, row);
    // Set directly rather than through Changed(), which would miss the expansion of the last
    // collapsed row, when collapsed_ is already empty.
    hidden_dirty_ = true;
}

int32 OutlineRows::SubtreeEnd(int32 row) const
{
    const uint16 level = Level(row);
    int32 end = row + 1;
    while (end < Count() && Level(end) > level)
        ++end;
    return end;
}

int32 OutlineRows::Parent(int32 row) const
{
    if (row < 0 || row >= Count())
        return -1;
    const uint16 level = Level(row);
    // The nearest row above with a lower level is the parent, even if levels were skipped. A row
    // at level 0 ends the loop at once.
    for (int32 above = row - 1; above >= 0 && level > 0; --above) {
        if (Level(above) < level)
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
        // Positions ascend, so an outer collapsed row is met before the ones inside it and its run
        // already covers them.
        if (!hidden_.empty() && row < hidden_.back().end)
            continue;  // inside a run already hidden by a row above
        // A collapsed row without children hides nothing now, but stays in collapsed_ and takes
        // effect once a child is inserted.
        if (!HasChildren(row))
            continue;
        const int32 end = SubtreeEnd(row);
        // With rows 0 to 9, row 2 collapsed over 3 to 5 and row 7 over 8, the runs are {3, 6, 3,
        // 3} and {8, 9, 5, 4}: row 6 is shown at 3 and row 9 at 5.
        hidden += end - (row + 1);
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
    // With the runs {3, 6, 3, 3} and {8, 9, 5, 4}, shown position 3 lies after the first run only
    // and gives row 3 + 3 = 6.
    return after == runs.begin() ? shown : shown + std::prev(after)->hidden_until;
}

int32 OutlineRows::ShownOfRow(int32 row) const
{
    if (row < 0 || row >= Count())
        return -1;
    const std::vector<Hidden>& runs = HiddenRuns();
    // The first run that ends after `row` either holds it, and the row is hidden, or lies wholly
    // below it, and the runs before it say how many rows to take off.
    const auto run =
        std::upper_bound(runs.begin(), runs.end(), row,
                         [](int32 value, const Hidden& hidden) { return value < hidden.end; });
    if (run != runs.end() && run->begin <= row)
        return -1;
    return run == runs.begin() ? row : row - std::prev(run)->hidden_until;
}

void OutlineRows::Select(int32 row, bool selected)
{
    if (row < 0 || row >= Count())
        return;
    const auto at = std::lower_bound(selected_.begin(), selected_.end(), row);
    const bool was = at != selected_.end() && *at == row;
    // Leaving early when the state is already right keeps duplicates out of the list.
    if (was == selected)
        return;
    if (selected)
        selected_.insert(at, row);
    else
        selected_.erase(at);
}

void OutlineRows::SetChecked(int32 row, bool checked)
{
    if (row < 0 || row >= Count())
        return;
    const auto at = std::lower_bound(unchecked_.begin(), unchecked_.end(), row);
    const bool unchecked = at != unchecked_.end() && *at == row;
    // The list holds the exceptions, so a row is already as asked when its presence there is the
    // opposite of `checked`.
    if (unchecked == !checked)
        return;
    if (checked)
        unchecked_.erase(at);
    else
        unchecked_.insert(at, row);
}

}  // namespace kit_internal
