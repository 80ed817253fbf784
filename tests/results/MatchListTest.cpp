// The match list's entries and row texts.
#include <gtest/gtest.h>

#include <string>

#include "results/MatchList.h"
#include "tests/support/ScopedSearchGlobals.h"

namespace {

class MatchListTest : public testing::Test {
  protected:
    void TearDown() override { delete_list(); }

    ScopedSearchGlobals globals_;  // the list's limit
};

TEST_F(MatchListTest, HitLabelsCarryTheLineNumberInAtLeastFourColumns)
{
    struct Case {
        int64_t line;
        const char* expected;
    };
    const Case cases[] = {
        {7, "   7   text"},
        {1234, "1234   text"},
        {12345, "12345   text"},
        {3000000000LL, "3000000000   text"},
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
    EXPECT_TRUE(file->is_file);
    EXPECT_EQ(file->line_number, 0);
    const MatchEntry* hit = match_list[1];
    EXPECT_STREQ(hit->text(), "int x;");
    EXPECT_STREQ(hit->item.Text(), "   7   int x;");
    EXPECT_FALSE(hit->is_file);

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

}  // namespace
