// The GUI copy of an outline list's rows (shown positions worked out from the collapsed rows,
// selection and current row following their rows, serials and levels kept beside or packed into
// the rows), the ops queued for it, and the store that row texts live in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/interface/internal/ListBatch.h"
#include "platform/interface/internal/ListOp.h"
#include "platform/interface/internal/OutlineRows.h"
#include "platform/text/TextArena.h"

namespace {

using kit_internal::ListBatch;
using kit_internal::ListOp;
using kit_internal::OutlineRows;

// Rows named by their serial; `levels` gives each row's level in order.
OutlineRows Make(const std::vector<uint16>& levels)
{
    OutlineRows rows;
    for (size_t i = 0; i < levels.size(); ++i)
        rows.Insert(static_cast<int32>(i),
                    OutlineRows::NewRow{nullptr, static_cast<uint32>(i + 1), levels[i], true});
    return rows;
}

// The serials of the shown rows, in order, read both ways round.
std::vector<uint32> Shown(const OutlineRows& rows)
{
    std::vector<uint32> serials;
    for (int32 shown = 0; shown < rows.ShownCount(); ++shown) {
        const int32 row = rows.RowOfShown(shown);
        EXPECT_EQ(rows.ShownOfRow(row), shown);
        serials.push_back(rows.Serial(row));
    }
    EXPECT_EQ(rows.RowOfShown(rows.ShownCount()), -1);
    return serials;
}

//  1 a        level 0
//  2   a1     1
//  3   a2     1
//  4     a2x  2
//  5 b        0
//  6 c        0
//  7   c1     1
const std::vector<uint16> kTree = {0, 1, 1, 2, 0, 0, 1};

TEST(OutlineRowsTest, CollapsedRowsHideTheirSubtreesOnly)
{
    OutlineRows rows = Make(kTree);
    EXPECT_EQ(Shown(rows), (std::vector<uint32>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(rows.SubtreeEnd(0), 4);
    EXPECT_EQ(rows.Parent(3), 2);
    EXPECT_EQ(rows.Parent(4), -1);
    EXPECT_FALSE(rows.HasChildren(4));

    struct Case {
        std::vector<int32> collapse;
        std::vector<uint32> shown;
    };
    const Case cases[] = {
        {{2}, {1, 2, 3, 5, 6, 7}},    {{0}, {1, 5, 6, 7}},
        {{2, 0}, {1, 5, 6, 7}},                                      // a run inside a hidden run
        {{0, 5}, {1, 5, 6}},          {{4}, {1, 2, 3, 4, 5, 6, 7}},  // nothing under it
        {{6}, {1, 2, 3, 4, 5, 6, 7}},                                // the last row
    };
    for (const Case& c : cases) {
        OutlineRows copy = Make(kTree);
        for (int32 row : c.collapse)
            copy.SetExpanded(row, false);
        EXPECT_EQ(Shown(copy), c.shown);
        EXPECT_EQ(copy.ShownOfRow(3), c.shown.size() == 7 ? 3 : -1);
    }

    // Expanding the outer row again leaves the inner one collapsed.
    rows.SetExpanded(2, false);
    rows.SetExpanded(0, false);
    rows.SetExpanded(0, true);
    EXPECT_EQ(Shown(rows), (std::vector<uint32>{1, 2, 3, 5, 6, 7}));
}

TEST(OutlineRowsTest, RowsComingAndGoingMoveTheHiddenRunsSelectionAndCurrentRow)
{
    OutlineRows rows = Make(kTree);
    rows.SetExpanded(5, false);  // c
    rows.Select(4, true);        // b
    rows.Select(6, true);        // c1
    rows.SetCurrent(4);

    // A row joins under the collapsed last row: hidden too.
    rows.Insert(7, OutlineRows::NewRow{nullptr, 8, 1, true});
    EXPECT_EQ(Shown(rows), (std::vector<uint32>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(rows.IsSelected(7)) << "a row comes in unselected";

    // a with its three rows goes: everything after moves up four places.
    EXPECT_EQ(rows.Remove(0), 4);
    EXPECT_EQ(Shown(rows), (std::vector<uint32>{5, 6}));
    EXPECT_EQ(rows.Selected(), (std::vector<int32>{0, 2}));
    EXPECT_EQ(rows.Current(), 0);
    EXPECT_EQ(rows.Serial(rows.Current()), 5u);

    // A row comes in above: positions move down one.
    rows.Insert(0, OutlineRows::NewRow{nullptr, 9, 0, true});
    EXPECT_EQ(Shown(rows), (std::vector<uint32>{9, 5, 6}));
    EXPECT_EQ(rows.Selected(), (std::vector<int32>{1, 3}));
    EXPECT_EQ(rows.Current(), 1);

    // The current row's own removal leaves no current row; its selection goes with it.
    EXPECT_EQ(rows.Remove(1), 1);
    EXPECT_EQ(rows.Current(), -1);
    EXPECT_EQ(rows.Selected(), (std::vector<int32>{2}));
    rows.SetExpanded(1, true);
    EXPECT_EQ(Shown(rows), (std::vector<uint32>{9, 6, 7, 8}));

    const OutlineRows old = rows.TakeAll();
    EXPECT_EQ(old.Count(), 4);
    EXPECT_EQ(old.Serial(3), 8u);
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_EQ(rows.ShownCount(), 0);
    EXPECT_TRUE(rows.Selected().empty());
}

TEST(OutlineRowsTest, RowsComeInCollapsedAsAsked)
{
    OutlineRows rows;
    for (uint16 level : kTree)
        rows.Insert(rows.Count(),
                    OutlineRows::NewRow{nullptr, static_cast<uint32>(rows.Count() + 1), level,
                                        rows.Count() != 0});
    EXPECT_EQ(Shown(rows), (std::vector<uint32>{1, 5, 6, 7}));
    EXPECT_FALSE(rows.Expanded(0));
    EXPECT_TRUE(rows.Expanded(1));
    EXPECT_TRUE(rows.Selected().empty());
}

// A plain model of the rows: every field in every row, positions worked out by walking.
struct ModelRow {
    const RowText* text;
    uint32 serial;
    uint16 level;
    bool expanded;
    bool selected;
};

struct Model {
    std::vector<ModelRow> rows;
    int32 current = -1;

    int32 Count() const { return static_cast<int32>(rows.size()); }
    int32 SubtreeEnd(int32 row) const
    {
        int32 end = row + 1;
        while (end < Count() && rows[end].level > rows[row].level)
            ++end;
        return end;
    }
    std::vector<int32> Shown() const
    {
        std::vector<int32> shown;
        int hiding_below = -1;  // the level of the collapsed row whose subtree is being skipped
        for (int32 row = 0; row < Count(); ++row) {
            if (hiding_below >= 0 && rows[row].level > hiding_below)
                continue;
            hiding_below = rows[row].expanded ? -1 : rows[row].level;
            shown.push_back(row);
        }
        return shown;
    }
};

void ExpectSame(const OutlineRows& rows, const Model& model, const std::string& where)
{
    SCOPED_TRACE(where);
    ASSERT_EQ(rows.Count(), model.Count());
    std::vector<int32> selected;
    for (int32 row = 0; row < model.Count(); ++row) {
        const ModelRow& want = model.rows[row];
        ASSERT_EQ(rows.Text(row), want.text) << "row " << row;
        ASSERT_EQ(rows.Level(row), want.level) << "row " << row;
        ASSERT_EQ(rows.Serial(row), want.serial) << "row " << row;
        ASSERT_EQ(rows.Expanded(row), want.expanded) << "row " << row;
        ASSERT_EQ(rows.IsSelected(row), want.selected) << "row " << row;
        if (want.selected)
            selected.push_back(row);
    }
    EXPECT_EQ(rows.Selected(), selected);
    EXPECT_EQ(rows.Current(), model.current);
    const std::vector<int32> shown = model.Shown();
    ASSERT_EQ(rows.ShownCount(), static_cast<int32>(shown.size()));
    for (size_t i = 0; i < shown.size(); ++i) {
        ASSERT_EQ(rows.RowOfShown(static_cast<int32>(i)), shown[i]);
        ASSERT_EQ(rows.ShownOfRow(shown[i]), static_cast<int32>(i));
    }
}

// Random changes, as the kit makes them (serials increasing as rows join, from 1 again after the
// list is emptied), applied to the rows and to the model alike; after each the two must agree
// on every row. The texts include addresses that do not fit beside a level.
TEST(OutlineRowsTest, AgreesWithAPlainModelOverRandomChanges)
{
    const uintptr_t kAddresses[] = {
        0,
        0x7f12'3456'7890,
        0x5555'0000'1004,
        0x5555'0000'1001,                // odd
        uintptr_t{0xa5} << 56 | 0x1000,  // a tag in the top byte
        ~uintptr_t{0} & ~uintptr_t{3},   // every high bit set
    };
    const uint16 kLevels[] = {0, 1, 2, 1, 0, 3, 65535};
    for (uint32 seed = 1; seed <= 24; ++seed) {
        std::mt19937 random(seed);
        auto below = [&](int32 n) {
            return n <= 0 ? 0 : static_cast<int32>(random() % static_cast<uint32>(n));
        };
        OutlineRows rows;
        Model model;
        uint32 next_serial = 1;
        for (int step = 0; step < 300; ++step) {
            const int32 count = model.Count();
            const int32 choice = below(100);
            std::string what;
            if (choice < 45 || count == 0) {
                // Mostly at the end, as results stream in; now and then in the middle.
                const int32 at = choice < 30 || count == 0 ? count : below(count + 1);
                const ModelRow row{
                    reinterpret_cast<const RowText*>(kAddresses[below(std::size(kAddresses))]),
                    next_serial++, kLevels[below(std::size(kLevels))], below(4) != 0, false};
                rows.Insert(at, OutlineRows::NewRow{row.text, row.serial, row.level, row.expanded});
                model.rows.insert(model.rows.begin() + at, row);
                if (model.current >= at && model.current != -1)
                    ++model.current;
                what = "insert at " + std::to_string(at);
            } else if (choice < 60) {
                const int32 at = choice < 52 ? count - 1 : below(count);
                const int32 end = model.SubtreeEnd(at);
                EXPECT_EQ(rows.Remove(at), end - at);
                model.rows.erase(model.rows.begin() + at, model.rows.begin() + end);
                if (model.current >= end)
                    model.current -= end - at;
                else if (model.current >= at)
                    model.current = -1;
                what = "remove " + std::to_string(at);
            } else if (choice < 72) {
                const int32 row = below(count);
                const bool expanded = below(2) == 0;
                rows.SetExpanded(row, expanded);
                model.rows[row].expanded = expanded;
                what = "expand " + std::to_string(row);
            } else if (choice < 86) {
                const int32 row = below(count);
                const bool selected = below(3) != 0;
                rows.Select(row, selected);
                model.rows[row].selected = selected;
                what = "select " + std::to_string(row);
            } else if (choice < 90) {
                rows.ClearSelection();
                for (ModelRow& row : model.rows)
                    row.selected = false;
                what = "clear selection";
            } else if (choice < 96) {
                const int32 row = below(count + 1) - 1;
                rows.SetCurrent(row);
                model.current = row;
                what = "current " + std::to_string(row);
            } else if (choice < 98) {
                // A new mirror's snapshot: the rows as the kit has them, nothing selected.
                OutlineRows snapshot;
                for (ModelRow& row : model.rows) {
                    snapshot.Insert(snapshot.Count(), OutlineRows::NewRow{row.text, row.serial,
                                                                          row.level, row.expanded});
                    row.selected = false;
                }
                rows = std::move(snapshot);
                model.current = -1;
                what = "snapshot";
            } else {
                const OutlineRows old = rows.TakeAll();
                EXPECT_EQ(old.Count(), count);
                model = Model();
                next_serial = 1;
                what = "take all";
            }
            ExpectSame(rows, model,
                       "seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": " +
                           what);
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
}

// Rows that join at the end one after another take one run of serials however many they are;
// a row that comes or goes in the middle splits it, and taking that row out again joins it.
TEST(OutlineRowsTest, SerialsOfRowsThatJoinInTurnTakeOneRun)
{
    OutlineRows rows;
    for (uint32 serial = 1; serial <= 10000; ++serial)
        rows.Insert(
            rows.Count(),
            OutlineRows::NewRow{nullptr, serial, static_cast<uint16>(serial % 10 == 1 ? 0 : 1)});
    EXPECT_EQ(rows.SerialRuns(), 1u);

    struct Step {
        const char* what;
        bool insert;  // a hit row with `serial` comes in at `at`; else the row at `at` goes
        int32 at;
        uint32 serial;
        size_t runs;
        std::vector<std::pair<int32, uint32>> serials;  // row, serial
    };
    const Step steps[] = {
        {"the last row goes", false, 9999, 0, 1, {{9998, 9999}}},
        {"a row joins at the end after it", true, 9999, 10001, 2, {{9998, 9999}, {9999, 10001}}},
        {"a row joins in the middle",
         true,
         5000,
         10002,
         4,
         {{4999, 5000}, {5000, 10002}, {5001, 5001}, {10000, 10001}}},
        {"that row goes again", false, 5000, 0, 2, {{4999, 5000}, {5000, 5001}, {9999, 10001}}},
        {"the first file row and its hits go", false, 0, 0, 2, {{0, 11}, {9989, 10001}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.insert)
            rows.Insert(step.at, OutlineRows::NewRow{nullptr, step.serial, 1});
        else
            rows.Remove(step.at);
        EXPECT_EQ(rows.SerialRuns(), step.runs);
        for (const auto& [row, serial] : step.serials)
            EXPECT_EQ(rows.Serial(row), serial) << "row " << row;
    }
    rows.TakeAll();
    EXPECT_EQ(rows.SerialRuns(), 0u);
}

// The op that keeps an arena alive holds its reference wherever the op is moved, hands it over
// once, and lets go of it when dropped unapplied.
TEST(ListOpTest, AKeepTextOpOwnsItsArenaReference)
{
    const RowText* text = nullptr;
    {
        std::vector<ListOp> ops;
        {
            TextArenaRef arena = TextArena::Create();
            ASSERT_TRUE(arena);
            text = arena->Store("", "kept");
            ops.push_back(ListOp::KeepText(std::move(arena)));
        }
        for (int i = 0; i < 100; ++i)  // moved as the vector grows
            ops.push_back(ListOp(ListOp::Kind::kRemove));
        ListOp moved = std::move(ops.front());
        ops.front() = std::move(moved);
        TextArenaRef taken = ops.front().TakeKeep();
        ASSERT_TRUE(taken);
        EXPECT_EQ(TextArena::OwnerOf(text), taken.get());
        EXPECT_EQ(text->View(), "kept");
        EXPECT_FALSE(ops.front().TakeKeep()) << "handed over once";
        ops.front() = ListOp::KeepText(std::move(taken));
    }  // dropped unapplied: the sanitizers see the arena freed, not leaked
}

// The kit keeps queueing while the GUI takes chunks, the one being filled among them: every op
// comes out once, in order, and the chunks given back are filled again before any new one is made.
TEST(ListBatchTest, OpsComeOutInOrderAcrossChunksTakenWhileFilled)
{
    ListBatch batch;
    int32 pushed = 0;
    int32 expected = 0;
    std::vector<const ListBatch::Chunk*> made;
    auto push = [&](int32 count) {
        for (int32 i = 0; i < count; ++i) {
            ListOp op(ListOp::Kind::kRemove);
            op.row = pushed++;
            batch.Push(std::move(op));
        }
    };
    auto drain = [&] {
        while (std::unique_ptr<ListBatch::Chunk> chunk = batch.Take()) {
            if (std::find(made.begin(), made.end(), chunk.get()) == made.end())
                made.push_back(chunk.get());
            for (const ListOp& op : chunk->ops)
                ASSERT_EQ(op.row, expected++);
            batch.Recycle(std::move(chunk));
        }
    };
    const int32 chunk = static_cast<int32>(ListBatch::kChunkOps);
    for (int32 count : {1, chunk - 1, 1, 1, 3 * chunk + 7, chunk, 5}) {
        EXPECT_TRUE(batch.Empty() || pushed > expected);
        push(count);
        EXPECT_FALSE(batch.Empty());
        drain();
        EXPECT_TRUE(batch.Empty());
    }
    EXPECT_EQ(expected, pushed);
    EXPECT_LE(made.size(), 5u) << "chunks given back are filled again";
}

TEST(TextArenaTest, StoresTextsWithTheirMark)
{
    TextArenaRef arena = TextArena::Create();
    ASSERT_TRUE(arena);
    const RowText* label = arena->Store("   7   ", "int x;", 11, 1);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->View(), "   7   int x;");
    EXPECT_EQ(label->Text()[label->length], '\0');
    EXPECT_EQ(label->mark_offset, 11u);
    EXPECT_EQ(label->mark_length, 1u);

    struct Case {
        size_t offset, length;
        uint32 want_offset, want_length;
    };
    const Case marks[] = {
        {3, 100, 3, 2},  // cut at the text's end
        {6, 1, 0, 0},    // past the end: no mark
        {0, 300, 0, 5},  // clamped to the text before the mark's own limit
    };
    for (const Case& m : marks) {
        const RowText* text = arena->Store({}, "hello", m.offset, m.length);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->mark_offset, m.want_offset);
        EXPECT_EQ(text->mark_length, m.want_length);
    }
    EXPECT_EQ(label->View(), "   7   int x;") << "later texts leave earlier ones alone";
}

TEST(TextArenaTest, EveryTextFindsItsArenaAcrossBlocks)
{
    TextArenaRef arena = TextArena::Create();
    ASSERT_TRUE(arena);
    // Enough texts for several blocks, one larger than a block, and texts after it.
    const std::string line(1000, 'x');
    const std::string huge(TextArena::kBlockSize + 10, 'y');
    std::vector<const RowText*> texts;
    for (int i = 0; i < 3000; ++i) {
        texts.push_back(arena->Store("", i == 1500 ? huge : line));
        ASSERT_NE(texts.back(), nullptr);
    }
    for (const RowText* text : texts)
        ASSERT_EQ(TextArena::OwnerOf(text), arena.get());
    EXPECT_EQ(texts[1500]->View(), huge);
    EXPECT_EQ(texts[2999]->View(), line);

    const RowText* alone = nullptr;
    TextArenaRef own = TextArena::CreateFor("by itself", &alone);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->View(), "by itself");
    EXPECT_EQ(TextArena::OwnerOf(alone), own.get());
    EXPECT_EQ(own->Store("", "more"), nullptr) << "an arena made for one text holds no other";
}

}  // namespace
