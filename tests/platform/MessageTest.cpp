// Messages: typed fields and how a lookup fails.
#include <gtest/gtest.h>

#include <string>

#include "platform/appkit/AppDefs.h"
#include "platform/appkit/BMessage.h"

namespace {

// Fills one message with fields of several types, then checks successful lookups, the distinct
// error for a missing name, a wrong type and an index past the end, and last that a copy keeps its
// fields when the original is emptied.
TEST(MessageTest, FindsWhatWasAddedAndSaysWhyItCannot)
{
    BMessage message('test');
    entry_ref first("/tmp", "a");
    entry_ref second("/tmp", "b");
    ASSERT_EQ(message.AddRef("refs", &first), B_OK);
    ASSERT_EQ(message.AddRef("refs", &second), B_OK);
    ASSERT_EQ(message.AddString("name", "value"), B_OK);
    ASSERT_EQ(message.AddInt32("count", 7), B_OK);
    // Needs more than 32 bits, so a value cut to int32 would come back as 0.
    ASSERT_EQ(message.AddInt64("search", 1LL << 40), B_OK);
    ASSERT_EQ(message.AddBool("flag", true), B_OK);
    EXPECT_EQ(message.AddInt32("name", 1), B_BAD_TYPE) << "a field keeps one type";
    // Counts names, not values: the two refs share one name, and the refused int32 adds none.
    EXPECT_EQ(message.CountNames(), 5);

    entry_ref ref;
    EXPECT_EQ(message.FindRef("refs", 1, &ref), B_OK);
    EXPECT_EQ(ref, second);
    std::string text;
    EXPECT_EQ(message.FindString("name", &text), B_OK);
    EXPECT_EQ(text, "value");
    int64 big = 0;
    EXPECT_EQ(message.FindInt64("search", &big), B_OK);
    EXPECT_EQ(big, 1LL << 40);

    uint32 type = 0;
    int32 count = 0;
    EXPECT_EQ(message.GetInfo("refs", &type, &count), B_OK);
    EXPECT_EQ(type, B_REF_TYPE);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(message.GetInfo("absent", &type), B_NAME_NOT_FOUND);

    // Failures leave the out-parameter alone.
    int32 untouched = -5;
    EXPECT_EQ(message.FindInt32("absent", &untouched), B_NAME_NOT_FOUND);
    EXPECT_EQ(message.FindInt32("name", &untouched), B_BAD_TYPE);
    EXPECT_EQ(untouched, -5);
    // Indexes start at 0, so with two refs stored 2 is the first one out of range.
    EXPECT_EQ(message.FindRef("refs", 2, &ref), B_BAD_INDEX);
    EXPECT_EQ(ref, second);

    BMessage copy = message;
    message.MakeEmpty();
    EXPECT_FALSE(message.HasField("refs"));
    EXPECT_TRUE(copy.HasField("refs")) << "a copy is independent";
}

}  // namespace
