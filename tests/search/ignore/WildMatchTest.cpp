// The glob on its own: where path mode and base-name mode differ, and patterns whose naive
// backtracking would take exponential time. The rules' tests compare it with git at length.
#include <gtest/gtest.h>

#include <string>

#include "search/ignore/WildMatch.h"

using namespace trovex::ignore;

namespace {

struct WildCase {
    const char* pattern;
    const char* text;
    bool as_path;
    bool as_base_name;
};

TEST(WildMatchTest, PathAndBaseNameModes)
{
    const WildCase cases[] = {
        {"a*c", "a/b/c", false, true},     {"a?c", "a/c", false, true},
        {"a[/]c", "a/c", false, true},     {"a/**/c", "a/c", true, false},
        {"a/**/c", "a/b/d/c", true, true}, {"**/c", "c", true, false},
        {"a/**", "a/b/c", true, true},     {"a/**", "a", false, false},
        {"a**c", "a/b/c", false, true},    {"*", "", true, true},
        {"\\*", "*", true, true},          {"[!]]", "]", false, false},
        {"[]-]", "-", true, true},
    };
    for (const WildCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
        EXPECT_EQ(wild_match(c.pattern, c.text, WildMode::kPath), c.as_path);
        EXPECT_EQ(wild_match(c.pattern, c.text, WildMode::kBaseName), c.as_base_name);
    }
}

// Would not finish without the backtracking cut-offs (each star retried at every position).
TEST(WildMatchTest, ManyStarsEndInTime)
{
    const std::string text(200, 'a');
    EXPECT_FALSE(wild_match("*a*a*a*a*a*a*a*a*a*a*a*a*b", text, WildMode::kBaseName));
    EXPECT_FALSE(wild_match("**/*a*a*a*a*a*a*a*a*a*a*b", text + "/" + text, WildMode::kPath));
    EXPECT_TRUE(wild_match("*a*a*a*a*a*a*a*a*a*a*a*a*", text, WildMode::kBaseName));
}

}  // namespace
