#pragma once
// The GUI copy of an outline list's rows: one flat array in row-position order, 8 bytes a row,
// each row's text shared with its kit item. The tree is in the rows' levels; collapsing and
// expanding change no row, only which rows are shown, so shown positions are worked out from
// the few collapsed rows by index arithmetic (a binary search over the hidden runs), never by a
// walk over the rows. GUI thread only (a snapshot is filled on a kit thread before it is handed
// over).
//
// A row is one word: its text's address with the level in the 16 bits above it, which are zero
// in every address a Linux process gets on the 64-bit machines we build for. What else a row
// has lives beside the rows, in the few places where it differs from the common case: whether
// it is expanded in the ascending positions of the collapsed rows, whether it is selected in the
// selection's, whether it is unchecked in the unchecked rows', and its serial in runs. Serials are
// handed out in increasing order as rows join, so rows that join one after another at the end form
// one run of consecutive serials, and a search's million rows need a handful of runs.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/interface/RowRewrite.h"
#include "platform/interface/RowSpeech.h"
#include "platform/support/SupportDefs.h"
#include "platform/text/TextArena.h"

namespace kit_internal {

class OutlineRows {
  public:
    // A row as it comes in.
    struct NewRow {
        const RowText* text = nullptr;  // null: no text
        uint32 serial = 0;              // the kit's name for the row
        uint16 level = 0;
        bool expanded = true;
    };

    OutlineRows() = default;

    // Rows by row position (every row counted).
    int32 Count() const { return static_cast<int32>(words_.size()); }
    const RowText* Text(int32 row) const;
    uint16 Level(int32 row) const;
    uint32 Serial(int32 row) const;
    bool Expanded(int32 row) const { return !Holds(collapsed_, row); }
    bool IsSelected(int32 row) const { return Holds(selected_, row); }
    // Rows are checked unless unchecked (BOutlineListView::SetItemChecked).
    bool IsChecked(int32 row) const { return !Holds(unchecked_, row); }
    void SetChecked(int32 row, bool checked);
    // How many runs the serials take: 1 for rows that all joined at the end one after another.
    size_t SerialRuns() const { return serials_.size(); }

    // `row` comes in at position `at` (0..Count()), unselected. O(1) amortised at the end; in
    // the middle the rows after it move, and so do the runs and positions kept beside them.
    void Insert(int32 at, const NewRow& row);
    // Takes the row at `at` and every row under it out; returns how many left.
    int32 Remove(int32 at);
    // Takes every row out and hands them over (to be freed elsewhere), leaving this empty.
    OutlineRows TakeAll();
    void SetExpanded(int32 row, bool expanded);

    // The tree.
    bool HasChildren(int32 row) const { return row + 1 < Count() && Level(row + 1) > Level(row); }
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
    void ClearSelection() { selected_.clear(); }
    int32 Current() const { return current_; }
    void SetCurrent(int32 row) { current_ = row; }

  private:
    static_assert(sizeof(void*) == 8, "a row packs its level into the top of a 64-bit address");
    static_assert(alignof(RowText) >= 2, "a row tells a far text by its lowest bit");

    // A row's word: the text's address in the low 48 bits and the level above them. A text
    // whose address does not fit there (an address tag, a wider address space) or is odd is
    // kept in far_ instead, and the word is its index there shifted left once, with the lowest
    // bit set, which no direct word has.
    using Word = uint64;
    static constexpr int kLevelShift = 48;
    static constexpr Word kAddressMask = (Word{1} << kLevelShift) - 1;
    static constexpr Word kFar = 1;
    struct FarRow {
        const RowText* text;
        uint16 level;
    };
    // Consecutive rows from `row` on, up to the next run, have consecutive serials from `serial`.
    struct SerialRun {
        int32 row;
        uint32 serial;
    };
    struct Hidden {
        int32 begin;         // first hidden row
        int32 end;           // past the last one
        int32 shown_begin;   // the shown position of the first shown row after the run
        int32 hidden_until;  // rows hidden by this run and every run before it
    };

    Word MakeWord(const RowText* text, uint16 level);
    static bool Holds(const std::vector<int32>& positions, int32 row);
    static void Shift(std::vector<int32>& positions, int32 from, int32 by);
    static void Drop(std::vector<int32>& positions, int32 begin, int32 end);
    // The run that holds `row` (one exists for every row).
    std::vector<SerialRun>::iterator RunOf(int32 row);
    std::vector<SerialRun>::const_iterator RunOf(int32 row) const;
    // Makes a run start at `row` (< Count()), splitting the run that holds it; returns it.
    std::vector<SerialRun>::iterator SplitAt(int32 row);
    // Joins the run at `index` to the one before it when their serials follow on.
    void JoinWithPrevious(size_t index);
    void Changed() { hidden_dirty_ = hidden_dirty_ || !collapsed_.empty(); }
    const std::vector<Hidden>& HiddenRuns() const;

    std::deque<Word> words_;
    std::vector<FarRow> far_;         // grows until the rows are taken; empty in practice
    std::vector<SerialRun> serials_;  // ascending rows, the first at row 0 while there are rows
    std::vector<int32> collapsed_;    // ascending positions of the rows that are not expanded
    std::vector<int32> selected_;
    std::vector<int32> unchecked_;  // ascending
    int32 current_ = -1;
    // Worked out from collapsed_ when asked for after a change.
    mutable std::vector<Hidden> hidden_;
    mutable bool hidden_dirty_ = false;
};

// What a list's mirror starts from: the rows the list had when it was attached.
struct OutlineSnapshot {
    uint32 epoch = 0;
    OutlineRows rows;                           // none selected
    std::vector<int32> selection;               // row positions, in selection order
    std::vector<TextArenaRef> arenas;           // keep the rows' texts alive
    std::string quiet_prefix;                   // BOutlineListView::SetQuietPrefix
    bool check_marks = false;                   // BOutlineListView::SetCheckMarks
    std::shared_ptr<const RowRewrite> rewrite;  // BOutlineListView::SetRowRewrite
    std::shared_ptr<const RowSpeech> speech;    // BOutlineListView::SetRowSpeech
};

}  // namespace kit_internal
