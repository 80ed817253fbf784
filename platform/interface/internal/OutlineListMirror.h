#pragma once
// The GUI side of a BOutlineListView: an OutlineView holding a flat copy of the list's rows.
// GUI thread only, apart from construction (kit thread, in MakeMirror).
//
// The kit queues its changes in a ListBatch. On each GUI tick the mirror takes what is queued
// and applies it in order, for at most a slice of a frame; what is left waits for the next tick,
// so however many rows arrive at once the GUI thread is never held for longer than the slice.
// Applying a change costs a few nanoseconds (rows come in at the end of a flat array), and the
// view then repaints only what is on screen. Emptying the list hands the old rows and the texts
// they kept alive to the background thread that frees them.
//
// The user's selecting, expanding, collapsing and invoking go back to the kit as input
// messages (OutlineListInput.h), in the order the user gave them.

#include <QPointer>
#include <memory>
#include <vector>

#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/internal/ListBatch.h"
#include "platform/interface/internal/OutlineRows.h"
#include "platform/interface/internal/OutlineView.h"
#include "platform/interface/internal/ViewMirror.h"

namespace kit_internal {

class OutlineListMirror : public ViewMirror {
  public:
    // Kit thread. `snapshot` holds the rows the list had when it was attached.
    OutlineListMirror(std::shared_ptr<ListBatch> batch, OutlineSnapshot snapshot,
                      list_view_type type);
    ~OutlineListMirror() override;

    QWidget* CreateWidget(QWidget* parent) override;

    // Applies every queued change now, however long it takes.
    void FlushNow();

    OutlineView* View() const { return view_.data(); }

    // How long one tick may spend applying changes.
    static constexpr double kSliceMs = 3.0;

  private:
    void OnTick();
    // Applies pending changes until none is left or the slice (when positive) is used up.
    void ApplyPending(double slice_ms);
    void Apply(ListOp& op);
    // Keeps the texts of `arena` alive while rows show them.
    void Keep(TextArenaRef arena);
    void Clear(uint32 epoch);
    void SelectFromKit(int32 row, bool add);
    void SendSelection();
    void SendExpanded(int32 row, bool expanded);
    void SendInvoke(int32 row);
    void SendChecked(const std::vector<int32>& rows, bool checked);
    void AddRow(BMessage& input, int32 row) const;

    std::shared_ptr<ListBatch> batch_;
    OutlineSnapshot initial_;  // handed to the view by CreateWidget
    const list_view_type type_;

    QPointer<OutlineView> view_;  // the widget; deleted by the base class
    // The chunk taken from the batch; its ops from next_pending_ on are not applied yet.
    std::unique_ptr<ListBatch::Chunk> pending_;
    size_t next_pending_ = 0;
    std::vector<TextArenaRef> arenas_;  // keep the shown rows' texts alive
    uint32 epoch_ = 0;                  // the kit list's epoch the rows belong to
    int tick_hook_ = -1;
    uint64 user_selections_ = 0;  // numbers the user's selection changes sent to the kit
};

}  // namespace kit_internal
