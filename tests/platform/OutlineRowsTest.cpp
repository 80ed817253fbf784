// The GUI copy of an outline list's rows (shown positions worked out from the collapsed rows,
// selection and current row following their rows), and the store that row texts live in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TextArena.h"
#include "platform/internal/OutlineRows.h"

namespace {

using kit_internal::OutlineRows;

// Rows named by their serial; `levels` gives each row's level in order.
OutlineRows Make(const std::vector<uint16>& levels)
{
    OutlineRows rows;
    for (size_t i = 0; i < levels.size(); ++i)
        rows.Insert(static_cast<int32>(i),
                    OutlineRows::Row{nullptr, static_cast<uint32>(i + 1), levels[i], true, false});
    return rows;
}

// The serials of the shown rows, in order, read both ways round.
std::vector<uint32> Shown(const OutlineRows& rows)
{
    std::vector<uint32> serials;
    for (int32 shown = 0; shown < rows.ShownCount(); ++shown) {
        const int32 row = rows.RowOfShown(shown);
        EXPECT_EQ(rows.ShownOfRow(row), shown);
        serials.push_back(rows.At(row).serial);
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
    rows.Insert(7, OutlineRows::Row{nullptr, 8, 1, true, true});
    EXPECT_EQ(Shown(rows), (std::vector<uint32>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(rows.At(7).selected) << "a row comes in unselected";

    // a with its three rows goes: everything after moves up four places.
    EXPECT_EQ(rows.Remove(0), 4);
    EXPECT_EQ(Shown(rows), (std::vector<uint32>{5, 6}));
    EXPECT_EQ(rows.Selected(), (std::vector<int32>{0, 2}));
    EXPECT_EQ(rows.Current(), 0);
    EXPECT_EQ(rows.At(rows.Current()).serial, 5u);

    // A row comes in above: positions move down one.
    rows.Insert(0, OutlineRows::Row{nullptr, 9, 0, true, false});
    EXPECT_EQ(Shown(rows), (std::vector<uint32>{9, 5, 6}));
    EXPECT_EQ(rows.Selected(), (std::vector<int32>{1, 3}));
    EXPECT_EQ(rows.Current(), 1);

    // The current row's own removal leaves no current row; its selection goes with it.
    EXPECT_EQ(rows.Remove(1), 1);
    EXPECT_EQ(rows.Current(), -1);
    EXPECT_EQ(rows.Selected(), (std::vector<int32>{2}));
    rows.SetExpanded(1, true);
    EXPECT_EQ(Shown(rows), (std::vector<uint32>{9, 6, 7, 8}));

    const OutlineRows::Store old = rows.TakeAll();
    EXPECT_EQ(old.size(), 4u);
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_EQ(rows.ShownCount(), 0);
    EXPECT_TRUE(rows.Selected().empty());
}

TEST(OutlineRowsTest, ASnapshotKeepsItsCollapsedRowsAndNoSelection)
{
    OutlineRows::Store store;
    for (uint16 level : kTree)
        store.push_back(
            OutlineRows::Row{nullptr, static_cast<uint32>(store.size() + 1), level, true, true});
    store[0].expanded = false;
    OutlineRows rows(std::move(store));
    EXPECT_EQ(Shown(rows), (std::vector<uint32>{1, 5, 6, 7}));
    EXPECT_TRUE(rows.Selected().empty());
    EXPECT_FALSE(rows.At(0).selected);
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
