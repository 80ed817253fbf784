// The outline list's Qt model on its own: batched appends become one insertion per run, rows
// added and removed within a batch never reach Qt, and the model stays consistent throughout
// (QAbstractItemModelTester checks every change).

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "platform/internal/ListNode.h"
#include "platform/internal/OutlineModel.h"

namespace {

using kit_internal::ListNode;
using kit_internal::OutlineModel;

std::unique_ptr<ListNode> Node(const std::string& text)
{
    // Ids start at 1 and keep counting across tests in the process, so no node made here shares an
    // id with the roots, which the fixture and the snapshot test create with id 0.
    static uint64 next_id = 1;
    return std::make_unique<ListNode>(next_id++, std::make_shared<const std::string>(text), 0, true);
}

// The rows as Qt sees them: "text" per row, indented by two spaces per level.
std::vector<std::string> Rows(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex(),
                              int level = 0)
{
    std::vector<std::string> rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        // Checks at every level that parent() undoes index(), so each test that lists its rows
        // also tests the model's upward links.
        EXPECT_EQ(model.parent(index), parent);
        rows.push_back(std::string(2 * level, ' ') + index.data().toString().toStdString());
        // Depth first: a row's whole subtree is listed before its next sibling, giving for example
        // "b", "c", "  c1".
        for (std::string& below : Rows(model, index, level + 1))
            rows.push_back(std::move(below));
    }
    return rows;
}

struct Signals {
    std::vector<std::string> log;  // "+parent:first-last" and "-parent:first-last"
};

class OutlineModelTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        // Qt allows one application object per process, so one that already exists is reused.
        if (QApplication::instance() == nullptr) {
            // QApplication keeps a reference to argc and uses argv for as long as it lives, so
            // these must outlast this function; hence static.
            static int argc = 1;
            static char name[] = "test";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }

    void SetUp() override { Make(std::make_unique<ListNode>(0, nullptr, -1, true)); }

    void Make(std::unique_ptr<ListNode> root)
    {
        // The tester watches the old model, so it goes before the assignment below destroys that
        // model.
        tester_.reset();
        model_ = std::make_unique<OutlineModel>(std::move(root));
        // Fatal mode aborts the whole test run at the first inconsistency instead of recording a
        // failed expectation.
        tester_ = std::make_unique<QAbstractItemModelTester>(
            model_.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        auto name = [this](const QModelIndex& parent) {
            return parent.isValid() ? parent.data().toString().toStdString() : std::string("root");
        };
        // The lambdas hold their own copy of name, since the local is gone once Make returns. The
        // connections end with the model, so calling Make again does not log changes twice.
        QObject::connect(model_.get(), &QAbstractItemModel::rowsInserted,
                         [this, name](const QModelIndex& p, int first, int last) {
                             log_.push_back("+" + name(p) + ":" + std::to_string(first) + "-" + std::to_string(last));
                         });
        QObject::connect(model_.get(), &QAbstractItemModel::rowsRemoved,
                         [this, name](const QModelIndex& p, int first, int last) {
                             log_.push_back("-" + name(p) + ":" + std::to_string(first) + "-" + std::to_string(last));
                         });
    }

    // Appends and returns the node (still owned by the model).
    ListNode* Add(ListNode* parent, const std::string& text)
    {
        std::unique_ptr<ListNode> node = Node(text);
        // Taken before the move, which leaves node empty. The pointer is good until the row is
        // removed or the model is cleared or replaced.
        ListNode* raw = node.get();
        model_->Append(parent, std::move(node));
        return raw;
    }

    std::unique_ptr<OutlineModel> model_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
    std::vector<std::string> log_;
};

TEST_F(OutlineModelTest, StreamedRowsAreOneInsertionPerBatch)
{
    for (int file = 0; file < 100; ++file) {
        ListNode* row = Add(nullptr, "f" + std::to_string(file));
        for (int hit = 0; hit < 9; ++hit)
            Add(row, "h" + std::to_string(hit));
    }
    EXPECT_EQ(model_->rowCount(), 0);  // Qt hears of nothing before the announcement
    EXPECT_EQ(model_->KnownRowCount(), 0);
    model_->Announce();
    // The 900 hits cause no signals of their own: they arrive beneath parents that are themselves
    // new to Qt.
    EXPECT_EQ(log_, std::vector<std::string>{"+root:0-99"});
    EXPECT_EQ(model_->KnownRowCount(), 1000);
    const std::vector<std::string> rows = Rows(*model_);
    ASSERT_EQ(rows.size(), 1000u);
    EXPECT_EQ(rows[0], "f0");
    EXPECT_EQ(rows[1], "  h0");
    // Each file takes ten places, itself and nine hits, so f99 is at 990 and its last hit at 999.
    EXPECT_EQ(rows[999], "  h8");

    // The next batch: more hits under the last file (already known), then a new file.
    ListNode* last = model_->NodeAt(model_->index(99, 0));
    Add(last, "late");
    Add(nullptr, "f100");
    model_->Announce();
    // f99 already has hits 0 to 8, so "late" is its row 9. It needs its own signal because its
    // parent is already known.
    EXPECT_EQ(log_, (std::vector<std::string>{"+root:0-99", "+f99:9-9", "+root:100-100"}));
    EXPECT_EQ(Rows(*model_).back(), "f100");
    EXPECT_EQ(model_->KnownRowCount(), 1002);
}

TEST_F(OutlineModelTest, RowAddedAndRemovedInOneBatchNeverReachesQt)
{
    ListNode* kept = Add(nullptr, "kept");
    model_->Announce();
    log_.clear();

    // Takes row 1, after "kept"; "file" then comes in at row 2 while this one is still pending.
    ListNode* dropped = Add(nullptr, "dropped");
    Add(dropped, "its hit");
    ListNode* hit = Add(kept, "hit of kept");  // a second run, under a known row
    model_->Remove(hit);                      // pending too: dropped silently
    ListNode* file = Add(nullptr, "file");
    model_->Remove(dropped);
    model_->Announce();

    // No "+kept" entry appears, because the run under "kept" is empty again by the time of the
    // announcement.
    EXPECT_EQ(log_, std::vector<std::string>{"+root:1-1"});
    EXPECT_EQ(Rows(*model_), (std::vector<std::string>{"kept", "file"}));
    // Removing "dropped" moved this pending row from 2 to 1, so the position announced to Qt
    // matches the node's own.
    EXPECT_EQ(file->row, 1);
    EXPECT_EQ(model_->KnownRowCount(), 2);
}

TEST_F(OutlineModelTest, RemovingKnownRowsRenumbersTheRest)
{
    ListNode* a = Add(nullptr, "a");
    Add(a, "a1");
    Add(nullptr, "b");
    ListNode* c = Add(nullptr, "c");
    Add(c, "c1");
    model_->Announce();
    log_.clear();

    model_->Remove(a);  // with its child
    // Logged without a call to Announce: removing a known row reaches Qt at once, and the child
    // goes with its parent in a single signal.
    EXPECT_EQ(log_, std::vector<std::string>{"-root:0-0"});
    EXPECT_EQ(Rows(*model_), (std::vector<std::string>{"b", "c", "  c1"}));
    EXPECT_EQ(model_->IndexOf(c).row(), 1);
    // Five rows were known; a and a1 are gone.
    EXPECT_EQ(model_->KnownRowCount(), 3);

    // A removal of a known row first announces the pending run, so Qt sees them in order.
    Add(nullptr, "d");
    model_->Remove(c);
    // With b at 0 and c at 1, d is announced at row 2 while c is still there, and then c leaves
    // row 1. In the opposite order d would have come in at row 1.
    EXPECT_EQ(log_, (std::vector<std::string>{"-root:0-0", "+root:2-2", "-root:1-1"}));
    EXPECT_EQ(Rows(*model_), (std::vector<std::string>{"b", "d"}));

    model_->Clear();
    EXPECT_EQ(model_->rowCount(), 0);
    EXPECT_EQ(model_->KnownRowCount(), 0);
    // The model must still take top-level rows after Clear, with no new root passed in.
    Add(nullptr, "again");
    model_->Announce();
    EXPECT_EQ(Rows(*model_), std::vector<std::string>{"again"});
}

TEST_F(OutlineModelTest, SnapshotRowsAreKnownFromTheStart)
{
    auto root = std::make_unique<ListNode>(0, nullptr, -1, true);
    for (const char* text : {"x", "y"}) {
        std::unique_ptr<ListNode> node = Node(text);
        // Append is not involved here, so the parent link and row number are set by hand before
        // the node is moved into the list.
        node->parent = root.get();
        // The size before the push is the new node's own position: 0 for x, 1 for y.
        node->row = static_cast<int32>(root->children.size());
        root->children.push_back(ListNode::Child{std::move(node), 0});
    }
    // Replaces the empty model from SetUp; the rows are already in the tree when the tester and
    // the log are attached.
    Make(std::move(root));
    EXPECT_EQ(Rows(*model_), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(model_->KnownRowCount(), 2);
    ListNode* y = model_->NodeAt(model_->index(1, 0));
    Add(y, "under y");
    model_->Announce();
    // There is no "+root" entry for x and y, and y counts as a known parent although it was never
    // announced, so its new child gets a signal.
    EXPECT_EQ(log_, std::vector<std::string>{"+y:0-0"});
}

}  // namespace
