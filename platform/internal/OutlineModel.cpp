/*
 * Serves a tree of nodes to Qt as a one-column item model and keeps the tree as it stands apart
 * from the part Qt has been told of. Append grows the tree and marks where a parent's untold
 * children begin; Announce later reports them and updates the counts that rowCount answers from.
 * Remove flushes such rows before it takes out a known one, and Clear drops everything under a
 * model reset. An index holds its parent node's address and a row, so lookups are direct but
 * depend on the row numbers stored in the nodes.
 */
#include "platform/internal/OutlineModel.h"

#include <QString>

namespace kit_internal {

namespace {

int64 CountSubtree(const ListNode& node)
{
    int64 count = 1;
    for (const ListNode::Child& child : node.children)
        count += CountSubtree(*child.node);
    return count;
}

}  // namespace

OutlineModel::OutlineModel(std::unique_ptr<ListNode> root, QObject* parent)
    : QAbstractItemModel(parent), root_(std::move(root))
{
    // CountSubtree counts the node it starts from, and the root is no row: a root with two leaves
    // gives 3 - 1 = 2.
    known_rows_ = CountSubtree(*root_) - 1;
    for (const ListNode::Child& child : root_->children)
        RecountSubtree(child.node.get());
}

OutlineModel::~OutlineModel() = default;

ListNode* OutlineModel::ParentNode(const QModelIndex& parent) const
{
    return parent.isValid() ? NodeAt(parent) : root_.get();
}

int OutlineModel::KnownChildren(const ListNode* node) const
{
    // pending_from doubles as the known count, since pending children come last: with 5 children
    // and pending_from 3, rows 0 to 2 are known. A negative value means no run.
    return node->pending_from >= 0 ? node->pending_from : static_cast<int>(node->children.size());
}

void OutlineModel::Recount(const ListNode* node)
{
    // The root has no parent entry to hold a count; rowCount works its count out directly.
    if (node != root_.get())
        node->parent->children[static_cast<size_t>(node->row)].known_children = KnownChildren(node);
}

void OutlineModel::RecountSubtree(const ListNode* node)
{
    Recount(node);
    for (const ListNode::Child& child : node->children)
        RecountSubtree(child.node.get());
}

ListNode* OutlineModel::NodeAt(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    // An index names its parent node; the row picks the child.
    const auto* parent = static_cast<const ListNode*>(index.internalPointer());
    // The row is not checked against the array, so the index must still match the tree.
    return parent->children[static_cast<size_t>(index.row())].node.get();
}

QModelIndex OutlineModel::IndexOf(const ListNode* node) const
{
    if (node == nullptr || node == root_.get())
        return QModelIndex();
    return createIndex(node->row, 0, node->parent);
}

QModelIndex OutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0 || parent.column() > 0)
        return QModelIndex();
    ListNode* node = ParentNode(parent);
    if (row >= KnownChildren(node))
        return QModelIndex();
    return createIndex(row, 0, node);
}

QModelIndex OutlineModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    // The pointer is the child's parent node; for a top-level row that is the root, which IndexOf
    // turns into an invalid index.
    return IndexOf(static_cast<const ListNode*>(child.internalPointer()));
}

int OutlineModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return KnownChildren(root_.get());
    // Read beside the row in its parent's array: the row's own node is not visited.
    const auto* above = static_cast<const ListNode*>(parent.internalPointer());
    return above->children[static_cast<size_t>(parent.row())].known_children;
}

int OutlineModel::columnCount(const QModelIndex& parent) const
{
    return parent.column() > 0 ? 0 : 1;
}

bool OutlineModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant OutlineModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    const ListNode* node = NodeAt(index);
    if (!node->text)
        return QString();
    return QString::fromUtf8(node->text->data(), static_cast<qsizetype>(node->text->size()));
}

Qt::ItemFlags OutlineModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool OutlineModel::IsAnnounced(const ListNode* node) const
{
    if (runs_.empty())
        return true;
    // A row is pending when it, or a row above it, lies in its parent's pending run.
    for (const ListNode* at = node; at != root_.get(); at = at->parent) {
        // The whole chain is checked because a row under a pending one starts no run of its own;
        // only the topmost pending row shows up in a run.
        if (at->parent->pending_from >= 0 && at->row >= at->parent->pending_from)
            return false;
    }
    return true;
}

void OutlineModel::Append(ListNode* parent, std::unique_ptr<ListNode> node)
{
    if (parent == nullptr)
        parent = root_.get();
    // Under a pending row the node simply comes along when that row is announced.
    if (parent->pending_from < 0 && IsAnnounced(parent)) {
        // Set before the node is added, so the reported count stays put: a parent with 4 children
        // gets pending_from 4 and still reports 4.
        parent->pending_from = static_cast<int32>(parent->children.size());
        runs_.push_back(parent);
    }
    node->parent = parent;
    node->row = static_cast<int32>(parent->children.size());
    parent->children.push_back(ListNode::Child{std::move(node), 0});
    // Counts one row, so the node must arrive without children.
    ++pending_rows_;
}

void OutlineModel::Announce()
{
    if (runs_.empty())
        return;
    std::vector<ListNode*> runs;
    // Emptied first, so that a nested Announce from a handler returns at once.
    runs.swap(runs_);
    for (ListNode* parent : runs) {
        const int first = parent->pending_from;
        const int last = static_cast<int>(parent->children.size()) - 1;
        // With pending_from 3 and only 3 children left, first is 3 and last is 2.
        if (last < first) {  // every pending row of the run was removed again
            parent->pending_from = -1;
            continue;
        }
        beginInsertRows(IndexOf(parent), first, last);
        // The new count must appear between the begin and end calls. Rows nested under the new
        // ones get no insertion of their own; Qt finds them through the counts set here.
        parent->pending_from = -1;
        Recount(parent);
        for (int row = first; row <= last; ++row)
            RecountSubtree(parent->children[static_cast<size_t>(row)].node.get());
        endInsertRows();
        if (on_announce_)
            on_announce_(parent, first, last);
    }
    known_rows_ += pending_rows_;
    pending_rows_ = 0;
}

std::unique_ptr<ListNode> OutlineModel::Unlink(ListNode* node)
{
    auto& siblings = node->parent->children;
    const auto at = siblings.begin() + node->row;
    std::unique_ptr<ListNode> owned = std::move(at->node);
    siblings.erase(at);
    // IndexOf and Unlink trust the stored row: when row 1 of 4 goes, the old rows 2 and 3 become 1
    // and 2.
    for (size_t i = static_cast<size_t>(node->row); i < siblings.size(); ++i)
        siblings[i].node->row = static_cast<int32>(i);
    return owned;
}

void OutlineModel::Remove(ListNode* node)
{
    if (!IsAnnounced(node)) {
        // Added and removed within one batch: Qt never hears of it.
        pending_rows_ -= CountSubtree(*node);
        Unlink(node);
        return;
    }
    // Rows pending under this node move into known_rows_ first, so subtracting the whole subtree
    // below comes out right. It also leaves no pointer in runs_ to a node about to be deleted.
    Announce();
    const int64 rows = CountSubtree(*node);
    beginRemoveRows(IndexOf(node->parent), node->row, node->row);
    // Out of the tree before endRemoveRows, deleted only after it, when no view can still
    // reach it through an index.
    ListNode* parent = node->parent;
    std::unique_ptr<ListNode> removed = Unlink(node);
    Recount(parent);
    known_rows_ -= rows;
    endRemoveRows();
}

void OutlineModel::Clear()
{
    beginResetModel();
    root_->children.clear();
    root_->pending_from = -1;
    // These pointers may name nodes just deleted. The root survives, so its own pending mark is
    // reset by hand.
    runs_.clear();
    pending_rows_ = 0;
    known_rows_ = 0;
    endResetModel();
}

}  // namespace kit_internal
