#pragma once
// The GUI side of a BOutlineListView: a virtualised QTreeView over an OutlineModel that holds a
// copy of the list's rows. GUI thread only, apart from construction (kit thread, in MakeMirror).
//
// The kit queues its changes in a ListBatch; on each GUI tick the mirror takes the whole batch
// and applies it to the model in order, so that rows arriving by the thousand cost one model
// insertion and one relayout per tick. QTreeView's relayout walks every shown row (about 0.1 us
// each), so the pace adapts: when applying a batch and the relayout that follows took t ms, the
// next batch waits about 3t ms (at least one tick), which keeps the GUI thread free three
// quarters of the time however long the list grows. The relayout runs on the view's own timer
// event, apart from the batch, so the GUI never stalls for both at once.
//
// The user's selecting, expanding, collapsing and invoking go back to the kit as input
// messages (OutlineListInput.h), in the order the user gave them.

#include <QMetaObject>
#include <QPointer>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/InterfaceDefs.h"
#include "platform/internal/ListBatch.h"
#include "platform/internal/ListNode.h"
#include "platform/internal/OutlineTreeView.h"
#include "platform/internal/ViewMirror.h"

namespace kit_internal {

class OutlineModel;

class OutlineListMirror : public ViewMirror {
  public:
    // Kit thread. `root` holds the rows the list had when it was attached, `selection` the
    // selected ones among them.
    OutlineListMirror(std::shared_ptr<ListBatch> batch, std::unique_ptr<ListNode> root, list_view_type type,
                      std::vector<ListNode*> selection);
    ~OutlineListMirror() override;

    QWidget* CreateWidget(QWidget* parent) override;

    // Applies every queued change now, whatever the pace.
    void FlushNow();

    OutlineTreeView* View() const { return view_.data(); }
    OutlineModel* Model() const { return view_ ? model_ : nullptr; }

  private:
    void OnTick();
    void Apply(ListOp& op);
    void Select(ListNode* node, bool add);
    void ExpandAnnounced(ListNode* parent, int first, int last);
    void ExpandSubtree(const ListNode* node);
    void SendSelection();
    void SendExpanded(const QModelIndex& index, bool expanded);
    void SendInvoke(const QModelIndex& index);

    std::shared_ptr<ListBatch> batch_;
    std::unique_ptr<ListNode> initial_root_;     // handed to the model by CreateWidget
    std::vector<ListNode*> initial_selection_;  // applied by CreateWidget
    const list_view_type type_;

    QPointer<OutlineTreeView> view_;  // the widget; deleted by the base class
    OutlineModel* model_ = nullptr;   // owned by view_ (its QObject parent)
    std::vector<QMetaObject::Connection> connections_;
    int tick_hook_ = -1;
    // True while kit changes are applied: the view's signals then are not the user's doing.
    bool applying_ = false;
    uint64 user_selections_ = 0;  // numbers the user's selection changes sent to the kit
    void Pace(double busy_ms);

    std::chrono::steady_clock::time_point next_flush_{};
    double last_apply_ms_ = 0;  // the last batch, without its relayout
};

}  // namespace kit_internal
