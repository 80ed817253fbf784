// The match list's entries and row texts.
#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "platform/memory/Discard.h"
#include "platform/memory/LeakChecker.h"
#include "results/MatchList.h"
#include "results/TextBudget.h"
#include "tests/support/ScopedSearchGlobals.h"

namespace {

class MatchListTest : public testing::Test {
  protected:
    void TearDown() override { delete_list(); }

    ScopedSearchGlobals globals_;  // the list's limit and text budget
};

TEST_F(MatchListTest, HitLabelsCarryTheLineNumberInAtLeastFourColumns)
{
    struct Case {
        int64_t line;
        const char* expected;
    };
    const Case cases[] = {
        {0, "   0   text"},    {7, "   7   text"},      {-12, " -12   text"},
        {1234, "1234   text"}, {12345, "12345   text"}, {3000000000LL, "3000000000   text"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compose_hit_label(c.line, "text"), c.expected);
    std::string long_line(100000, 'y');
    EXPECT_EQ(compose_hit_label(123456, long_line.c_str()), "123456   " + long_line);
}

TEST_F(MatchListTest, AppendsCompleteEntriesAndRemovesThemFromTheEnd)
{
    EXPECT_FALSE(add_to_list("", 0, true));
    EXPECT_EQ(num_items_in_list, 0);

    ASSERT_TRUE(add_to_list("/src/a.c", 0, true));
    ASSERT_TRUE(add_to_list("int x;", 7, false));
    ASSERT_EQ(num_items_in_list, 2);
    const MatchEntry* file = match_list[0];
    EXPECT_STREQ(file->text(), "/src/a.c");
    EXPECT_STREQ(file->item.Text(), "/src/a.c");
    EXPECT_TRUE(file->is_file());
    EXPECT_EQ(file->line_number(), 0);
    const MatchEntry* hit = match_list[1];
    EXPECT_STREQ(hit->text(), "int x;");
    EXPECT_STREQ(hit->item.Text(), "   7   int x;");
    EXPECT_FALSE(hit->is_file());

    remove_last_list_item();
    EXPECT_EQ(num_items_in_list, 1);
    EXPECT_EQ(match_list[1], nullptr);
    delete_list();
    EXPECT_EQ(num_items_in_list, 0);
    remove_last_list_item();  // on an empty list: nothing
    delete_list();
    EXPECT_EQ(num_items_in_list, 0);
    ASSERT_TRUE(add_to_list("/src/b.c", 0, true));
    EXPECT_STREQ(match_list[0]->text(), "/src/b.c");
}

// An entry keeps nothing beside its row: its kind, line number and text are read back from the
// row's text, whatever the line itself looks like.
TEST_F(MatchListTest, EntriesReadTheirFieldsBackFromTheirRows)
{
    enum Kind { kHit, kFile, kFileWithHits };
    struct Case {
        const char* text;
        int64_t line;
        Kind kind;
        const char* shown;
    };
    const Case cases[] = {
        {"/src/a.c", 0, kFile, "/src/a.c"},
        {"/src/./x/../b.c", 0, kFile, "/src/b.c"},  // shown normalised, given text kept
        {"/src/c.c", 0, kFileWithHits, "/src/c.c"},
        {"/src/./d.c", 0, kFileWithHits, "/src/d.c"},
        {"int x;", 7, kHit, "   7   int x;"},
        {"   12   looks like a label", 3, kHit, "   3      12   looks like a label"},
        {"9", 12345, kHit, "12345   9"},
        {"big", 3000000000LL, kHit, "3000000000   big"},
        {"neg", -5, kHit, "  -5   neg"},
        {" ", 1, kHit, "   1    "},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.kind == kFileWithHits ? add_file_with_hits_to_list(c.text)
                                            : add_to_list(c.text, c.line, c.kind == kFile))
            << c.text;
        const MatchEntry* entry = match_list[num_items_in_list - 1];
        EXPECT_EQ(entry->is_file(), c.kind != kHit) << c.text;
        EXPECT_EQ(entry->line_number(), c.line) << c.text;
        EXPECT_STREQ(entry->text(), c.text);
        EXPECT_STREQ(entry->item.Text(), c.shown);
    }
}

// A hit's line is kept whole, length-delimited: a NUL in it ends nothing, its mark stays put. A
// path cannot hold a NUL.
TEST_F(MatchListTest, AHitKeepsItsWholeLineNulsIncluded)
{
    const std::string line("\0ab\0hit\0", 9);
    ASSERT_TRUE(add_to_list(line, 4, false, 4, 3));
    const MatchEntry* hit = match_list[num_items_in_list - 1];
    EXPECT_EQ(hit->text_view(), line);
    EXPECT_EQ(hit->line_number(), 4);
    const RowText* stored = hit->item.StoredText();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->View(), "   4   " + line);
    EXPECT_EQ(stored->View().substr(stored->mark_offset, stored->mark_length), "hit");
    EXPECT_FALSE(add_to_list(std::string_view("/src/a\0b", 8), 0, true, 0, 0));
}

TEST_F(MatchListTest, AFullListAppendsNothing)
{
    set_match_list_limit(3);
    EXPECT_TRUE(add_to_list("/a", 0, true));
    EXPECT_TRUE(add_to_list("x", 1, false));
    EXPECT_TRUE(add_to_list("y", 2, false));
    EXPECT_TRUE(match_list_full());
    EXPECT_FALSE(add_to_list("z", 3, false));
    EXPECT_EQ(num_items_in_list, 3);
    set_match_list_limit(0);
    EXPECT_FALSE(match_list_full());
}

TEST_F(MatchListTest, HitRowsMarkTheirOccurrence)
{
    ASSERT_TRUE(add_to_list("/src/a.c", 0, true));
    ASSERT_TRUE(add_to_list("int x = if_y;", 3, false, 8, 2));
    const RowText* row = match_list[1]->item.StoredText();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->View(), "   3   int x = if_y;");
    EXPECT_EQ(row->View().substr(row->mark_offset, row->mark_length), "if");
    EXPECT_EQ(match_list[0]->item.StoredText()->mark_length, 0u);
}

// The entries live in memory mapped from the system; a file row's text is referenced from there
// alone. The leak checker must see those references while the rows live, also while a list
// waits to be freed on the background thread (as at exit).
TEST_F(MatchListTest, RowsStillAliveAreNotReportedAsLeaks)
{
#if defined(TROVEX_LEAK_CHECKED)
    ASSERT_TRUE(add_to_list("/src/a.c", 0, true));
    ASSERT_TRUE(add_to_list("int x;", 1, false));
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);

    // A list handed to the background thread that cannot free it yet.
    std::mutex gate;
    gate.lock();
    DiscardLater([&gate] { std::lock_guard<std::mutex> wait(gate); });
    delete_list();
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
    gate.unlock();
    WaitForDiscards();
#else
    GTEST_SKIP() << "needs the leak checker";
#endif
}

TEST(ShortenAroundTest, KeepsTheOccurrenceAndMarksTheCuts)
{
    struct Case {
        const char* text;
        size_t mark, length, limit;
        const char* expected;
    };
    const Case cases[] = {
        {"short line", 6, 4, 20, "short line"},  // fits: untouched
        {"0123456789NEEDLE0123456789", 10, 6, 18, "...789NEEDLE012..."},
        {"NEEDLE0123456789abcdef", 0, 6, 16, "NEEDLE0123..."},     // nothing cut before
        {"0123456789abcdefNEEDLE", 16, 6, 16, "...cdefNEEDLE"},    // nor after
        {"0123456789NEEDLE0123456789", 10, 6, 4, "...NEEDLE..."},  // the occurrence stays whole
        {"\xc3\xa9\xc3\xa9\xc3\xa9NEEDLE\xc3\xa9\xc3\xa9\xc3\xa9", 6, 6, 15,
         "...NEEDLE\xc3\xa9..."},  // no é split
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        size_t mark_at = 0;
        const std::string cut = shorten_around(c.text, c.mark, c.length, c.limit, &mark_at);
        EXPECT_EQ(cut, c.expected);
        EXPECT_EQ(cut.substr(mark_at, c.length), std::string(c.text).substr(c.mark, c.length));
    }
}

TEST_F(MatchListTest, ALowBudgetShortensLaterHitsAroundTheirOccurrence)
{
    constexpr size_t kBudget = 64 * 1024;
    constexpr int kRows = 200;
    set_match_list_text_budget(kBudget);
    set_match_list_limit(kRows);
    const std::string line = std::string(300, 'a') + "NEEDLE" + std::string(294, 'b');
    ASSERT_TRUE(add_to_list("/src/long.c", 0, true));
    for (int hit = 1; hit < kRows; ++hit)
        ASSERT_TRUE(add_to_list(line, hit, false, 300, 6));

    EXPECT_STREQ(match_list[1]->text(), line.c_str()) << "plenty left: the first hits are whole";
    const RowText* last = match_list[kRows - 1]->item.StoredText();
    const std::string_view shown = last->View();
    EXPECT_LT(shown.size(), 100u);
    EXPECT_EQ(shown.substr(last->mark_offset, last->mark_length), "NEEDLE");
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_NE(std::string_view(match_list[kRows - 1]->text()).find("...a"), std::string_view::npos);
    EXPECT_LE(match_list_text_bytes(), kBudget);
}

}  // namespace
