#include "platform/internal/OutlineListMirror.h"

#include <QItemSelectionModel>
#include <algorithm>
#include <string>

#include "platform/BMessage.h"
#include "platform/internal/GuiQueue.h"
#include "platform/internal/OutlineListInput.h"
#include "platform/internal/OutlineModel.h"
#include "platform/internal/OutlineTreeView.h"

namespace kit_internal {

namespace {

// The next flush waits this many times as long as the last one took.
constexpr double kPaceFactor = 3.0;
constexpr double kLongestPauseMs = 1000.0;

}  // namespace

OutlineListMirror::OutlineListMirror(std::shared_ptr<ListBatch> batch, std::unique_ptr<ListNode> root,
                                     list_view_type type, std::vector<ListNode*> selection)
    : batch_(std::move(batch)), initial_root_(std::move(root)), initial_selection_(std::move(selection)), type_(type)
{
}

OutlineListMirror::~OutlineListMirror()
{
    if (tick_hook_ >= 0)
        RemoveTickHook(tick_hook_);
    // The view outlives this object by a moment (the base class deletes it): it must not call
    // back into a mirror that is going.
    for (const QMetaObject::Connection& connection : connections_)
        QObject::disconnect(connection);
    if (view_) {
        view_->SetInvokeHandler(nullptr);
        view_->SetLayoutHandler(nullptr);
    }
}

QWidget* OutlineListMirror::CreateWidget(QWidget* parent)
{
    auto* view = new OutlineTreeView(parent);  // owned by `parent` and by the base class
    view_ = view;
    model_ = new OutlineModel(std::move(initial_root_), view);  // owned by the view
    view->setHeaderHidden(true);
    view->setUniformRowHeights(true);
    view->setRootIsDecorated(true);
    view->setItemsExpandable(true);
    view->setExpandsOnDoubleClick(false);  // a double-click invokes the row
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(type_ == B_MULTIPLE_SELECTION_LIST ? QAbstractItemView::ExtendedSelection
                                                             : QAbstractItemView::SingleSelection);
    // A bare list has no scroll bars; a scroll view around it sets them as asked.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameShape(QFrame::NoFrame);
    view->setModel(model_);
    model_->SetAnnounceHandler([this](ListNode* p, int first, int last) { ExpandAnnounced(p, first, last); });

    applying_ = true;
    for (const ListNode::Child& child : model_->Root().children)
        ExpandSubtree(child.node.get());
    for (size_t i = 0; i < initial_selection_.size(); ++i)
        Select(initial_selection_[i], i > 0);
    initial_selection_.clear();
    applying_ = false;

    connections_.push_back(QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                                            [this] {
                                                if (!applying_)
                                                    SendSelection();
                                            }));
    connections_.push_back(QObject::connect(view, &QTreeView::expanded, view, [this](const QModelIndex& index) {
        if (!applying_)
            SendExpanded(index, true);
    }));
    connections_.push_back(QObject::connect(view, &QTreeView::collapsed, view, [this](const QModelIndex& index) {
        if (!applying_)
            SendExpanded(index, false);
    }));
    connections_.push_back(QObject::connect(view, &QAbstractItemView::doubleClicked, view,
                                            [this](const QModelIndex& index) { SendInvoke(index); }));
    view->SetInvokeHandler([this](const QModelIndex& index) { SendInvoke(index); });
    view->SetLayoutHandler([this](double layout_ms) { Pace(last_apply_ms_ + layout_ms); });

    tick_hook_ = AddTickHook([this] { OnTick(); });
    if (!batch_->Empty())
        RequestTick();
    return view;
}

void OutlineListMirror::OnTick()
{
    if (batch_->Empty() || !view_)
        return;
    if (!IsDrainingGui() && std::chrono::steady_clock::now() < next_flush_) {
        RequestTick();  // not yet: come back on a later tick
        return;
    }
    FlushNow();
}

void OutlineListMirror::FlushNow()
{
    if (!view_)
        return;
    std::vector<ListOp> ops = batch_->TakeAll();
    if (ops.empty())
        return;
    const auto start = std::chrono::steady_clock::now();
    applying_ = true;
    for (ListOp& op : ops)
        Apply(op);
    // Marked for relayout just before the rows reach Qt, which spares the view a search for each
    // insertion's parent, and no earlier: the relayout's timer then falls due after the timers
    // that came due while the batch applied, so the GUI stalls for one or the other, never both.
    if (model_->HasPending())
        view_->ScheduleLayout();
    model_->Announce();
    applying_ = false;
    last_apply_ms_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Paced again once the relayout that follows has been timed; a hidden view has none.
    Pace(last_apply_ms_);
}

void OutlineListMirror::Pace(double busy_ms)
{
    const double pause_ms = std::min(busy_ms * kPaceFactor, kLongestPauseMs);
    next_flush_ = std::chrono::steady_clock::now() + std::chrono::microseconds(static_cast<int64>(pause_ms * 1000.0));
}

void OutlineListMirror::Apply(ListOp& op)
{
    switch (op.kind) {
        case ListOp::Kind::kAppend:
            model_->Append(op.target, std::move(op.node));
            break;
        case ListOp::Kind::kRemove:
            model_->Remove(op.target);
            break;
        case ListOp::Kind::kClear:
            model_->Clear();
            break;
        case ListOp::Kind::kSetExpanded: {
            ListNode* node = op.target;
            node->expanded = op.flag;
            // A pending row is expanded, or not, when it is announced.
            if (node->children.empty() || !model_->IsAnnounced(node))
                break;
            model_->Announce();
            view_->setExpanded(model_->IndexOf(node), op.flag);
            break;
        }
        case ListOp::Kind::kSelectOnly:
        case ListOp::Kind::kAddToSelection:
            // An answer to a selection the user has since changed again is out of date.
            if (op.echo_of != 0 && op.echo_of != user_selections_)
                break;
            Select(op.target, op.kind == ListOp::Kind::kAddToSelection);
            break;
    }
}

void OutlineListMirror::Select(ListNode* node, bool add)
{
    QItemSelectionModel* selection = view_->selectionModel();
    if (node == nullptr) {
        if (!add)
            selection->clearSelection();
        return;
    }
    if (!model_->IsAnnounced(node))
        model_->Announce();
    const QModelIndex index = model_->IndexOf(node);
    if (add)
        selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    else
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void OutlineListMirror::ExpandAnnounced(ListNode* parent, int first, int last)
{
    const bool applying = applying_;
    applying_ = true;
    // A row that had no children had nothing to expand until now.
    if (parent != &model_->Root() && first == 0 && parent->expanded)
        view_->expand(model_->IndexOf(parent));
    for (int row = first; row <= last; ++row)
        ExpandSubtree(parent->children[static_cast<size_t>(row)].node.get());
    applying_ = applying;
}

void OutlineListMirror::ExpandSubtree(const ListNode* node)
{
    if (node->children.empty())
        return;
    if (node->expanded)
        view_->expand(model_->IndexOf(node));
    for (const ListNode::Child& child : node->children)
        ExpandSubtree(child.node.get());
}

void OutlineListMirror::SendSelection()
{
    BMessage input(kListSelectInput);
    input.AddInt64(kListSeqField, static_cast<int64>(++user_selections_));
    QModelIndexList rows = view_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end());
    for (const QModelIndex& index : rows) {
        const ListNode* node = model_->NodeAt(index);
        input.AddString(kListRowsField,
                        (std::to_string(node->id) + ':' + std::to_string(node->kit_row_hint)).c_str());
    }
    SendInput(input);
}

void OutlineListMirror::SendExpanded(const QModelIndex& index, bool expanded)
{
    ListNode* node = model_->NodeAt(index);
    if (node == nullptr)
        return;
    node->expanded = expanded;
    BMessage input(kListExpandInput);
    input.AddInt64(kListIdField, static_cast<int64>(node->id));
    input.AddInt32(kListHintField, node->kit_row_hint);
    input.AddBool(kListExpandedField, expanded);
    SendInput(input);
}

void OutlineListMirror::SendInvoke(const QModelIndex& index)
{
    const ListNode* node = model_->NodeAt(index);
    if (node == nullptr)
        return;
    BMessage input(kListInvokeInput);
    input.AddInt64(kListIdField, static_cast<int64>(node->id));
    input.AddInt32(kListHintField, node->kit_row_hint);
    SendInput(input);
}

}  // namespace kit_internal
