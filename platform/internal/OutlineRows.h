#pragma once
// The GUI copy of an outline list's rows: one flat array in row-position order, 16 bytes a row,
// each row's text shared with its kit item. The tree is in the rows' levels; collapsing and
// expanding change no row, only which rows are shown, so shown positions are worked out from
// the few collapsed rows by index arithmetic (a binary search over the hidden runs), never by a
// walk over the rows. GUI thread only (a snapshot is filled on a kit thread before it is handed
// over).

#include <deque>
#include <string>
#include <vector>

#include "platform/SupportDefs.h"
#include "platform/TextArena.h"

namespace kit_internal {

class OutlineRows {
  public:
    struct Row {
        const RowText* text;  // null: no text
        uint32 serial;        // the kit's name for the row
        uint16 level;
        bool expanded;
        bool selected;
    };
    using Store = std::deque<Row>;

    OutlineRows() = default;
    explicit OutlineRows(Store rows);

    // Rows by row position (every row counted).
    int32 Count() const { return static_cast<int32>(rows_.size()); }
    const Row& At(int32 row) const { return rows_[static_cast<size_t>(row)]; }
    // `row` comes in at position `at` (0..Count()), unselected.
    void Insert(int32 at, Row row);
    // Takes the row at `at` and every row under it out; returns how many left.
    int32 Remove(int32 at);
    // Takes every row out and hands the old ones over (to be freed elsewhere).
    Store TakeAll();
    void SetExpanded(int32 row, bool expanded);

    // The tree.
    bool HasChildren(int32 row) const
    {
        return row + 1 < Count() && At(row + 1).level > At(row).level;
    }
    int32 SubtreeEnd(int32 row) const;  // the row position just past `row`'s subtree
    int32 Parent(int32 row) const;      // -1 for a top-level row

    // Shown positions (rows under a collapsed row are hidden).
    int32 ShownCount() const;
    int32 RowOfShown(int32 shown) const;  // -1 out of range
    int32 ShownOfRow(int32 row) const;    // -1 when hidden or out of range

    // Selection, and the current row (where the keyboard acts; -1 for none). Both follow their
    // rows as rows come and go.
    const std::vector<int32>& Selected() const { return selected_; }  // ascending row positions
    void Select(int32 row, bool selected);
    void ClearSelection();
    int32 Current() const { return current_; }
    void SetCurrent(int32 row) { current_ = row; }

  private:
    struct Hidden {
        int32 begin;         // first hidden row
        int32 end;           // past the last one
        int32 shown_begin;   // the shown position of the first shown row after the run
        int32 hidden_until;  // rows hidden by this run and every run before it
    };
    void Shift(std::vector<int32>& positions, int32 from, int32 by);
    void Drop(std::vector<int32>& positions, int32 begin, int32 end);
    void Changed() { hidden_dirty_ = hidden_dirty_ || !collapsed_.empty(); }
    const std::vector<Hidden>& HiddenRuns() const;

    Store rows_;
    std::vector<int32> collapsed_;  // ascending positions of the rows that are not expanded
    std::vector<int32> selected_;
    int32 current_ = -1;
    // Worked out from collapsed_ when asked for after a change.
    mutable std::vector<Hidden> hidden_;
    mutable bool hidden_dirty_ = false;
};

// What a list's mirror starts from: the rows the list had when it was attached.
struct OutlineSnapshot {
    uint32 epoch = 0;
    OutlineRows::Store rows;
    std::vector<int32> selection;      // row positions, in selection order
    std::vector<TextArenaRef> arenas;  // keep the rows' texts alive
    std::string quiet_prefix;          // BOutlineListView::SetQuietPrefix
};

}  // namespace kit_internal
