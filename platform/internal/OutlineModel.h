#pragma once
// The Qt model of an outline list: a tree of ListNodes (the GUI copy of the kit's rows), one
// column, the rows' text. GUI thread only.
//
// Appended rows are held back and told to Qt in batches. Rows are only ever appended as the last
// child of their parent, so each parent has at most one pending run: its children from
// ListNode::pending_from on, with everything appended under them. Announce() tells Qt of every
// run with one beginInsertRows/endInsertRows each; until then the model reports each parent's
// old row count, and a pending row that is removed again is dropped without Qt ever hearing of it.

#include <QAbstractItemModel>
#include <functional>
#include <memory>
#include <vector>

#include "platform/internal/ListNode.h"

namespace kit_internal {

class OutlineModel : public QAbstractItemModel {
  public:
    // `root` holds the rows already there (a snapshot); it is not a row itself.
    explicit OutlineModel(std::unique_ptr<ListNode> root, QObject* parent = nullptr);
    ~OutlineModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // `node` becomes the last child of `parent` (null: of the root), pending.
    void Append(ListNode* parent, std::unique_ptr<ListNode> node);
    // Takes `node` and its subtree out and deletes them.
    void Remove(ListNode* node);
    // Deletes every row.
    void Clear();
    // Tells Qt of every pending row. Called before anything that needs the rows to be known to
    // Qt (an index of one of them, a removal of a known row).
    void Announce();
    // True when some appended rows are not yet told to Qt.
    bool HasPending() const { return !runs_.empty(); }
    // True when Qt knows the row (it is not pending).
    bool IsAnnounced(const ListNode* node) const;

    // Called after each announcement with the parent and the rows told, so that the view can
    // expand what should be expanded.
    using AnnounceHandler = std::function<void(ListNode* parent, int first, int last)>;
    void SetAnnounceHandler(AnnounceHandler handler) { on_announce_ = std::move(handler); }

    // The node of a valid index; null for the root (an invalid index).
    ListNode* NodeAt(const QModelIndex& index) const;
    // The index of an announced node (invalid for the root).
    QModelIndex IndexOf(const ListNode* node) const;
    const ListNode& Root() const { return *root_; }
    // Rows Qt knows of, at every level; constant time.
    int64 KnownRowCount() const { return known_rows_; }

  private:
    ListNode* ParentNode(const QModelIndex& parent) const;
    int KnownChildren(const ListNode* node) const;
    // Brings the count kept beside `node` in its parent up to date.
    void Recount(const ListNode* node);
    // Recounts `node` and every row under it.
    void RecountSubtree(const ListNode* node);
    // Takes the node out of its parent's children (renumbering the later siblings) and hands it
    // over with its subtree.
    std::unique_ptr<ListNode> Unlink(ListNode* node);

    std::unique_ptr<ListNode> root_;
    // The parents with a pending run, in the order their runs began.
    std::vector<ListNode*> runs_;
    int64 pending_rows_ = 0;  // pending rows, at every level
    int64 known_rows_ = 0;
    AnnounceHandler on_announce_;
};

}  // namespace kit_internal
