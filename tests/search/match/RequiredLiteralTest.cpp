#include "search/match/RequiredLiteral.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace trovex::match;

namespace {

TEST(RequiredLiteralTest, TakesTheLongestRunEveryMatchContains)
{
    struct Case {
        std::string_view pattern;
        bool ignore_case;
        std::string_view literal;
    };
    const Case cases[] = {
        {"mutex_(lock|unlock)\\(", false, "mutex_"},
        {"\\w+_unlock_irqrestore\\(", false, "_unlock_irqrestore("},
        {"\\bstruct \\w+_ops\\b", false, "struct "},
        {"list_add", false, "list_add"},
        {"ab+c", false, "a"},         // b repeats: only what precedes it is a plain run
        {"abc?d", false, "ab"},       // c is optional
        {"abc{2}def", false, "def"},  // a counted repeat is not literal text
        {"x\\x41yz", false, "yz"},    // an escape's argument is not literal text
        {"a\\.b\\(c", false, "a.b(c"},
        {"[a-z]+foo[]x]bar", false, "foo"},
        {"(?:foo)bar", false, "bar"},
        {"a|bcd", false, ""},  // alternation at the top: nothing is common
        {"(a|b)cd", false, "cd"},
        {"(?i)abc", false, ""},    // option settings change what follows
        {"\\Qa.b\\E", false, ""},  // not read
        {"\xC3\xA9t\xC3\xA9", false, "\xC3\xA9t\xC3\xA9"},
        {"\xC3\xA9+x", false, "x"},        // the quantifier takes the whole character
        {"pm_suspend\\w*", true, "pend"},  // k and s fold beyond ASCII
        {"\xC3\xA9tes", true, "te"},
        {"[0-9]{14,}", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RequiredLiteral(c.pattern, c.ignore_case), c.literal) << c.pattern;
    }
}

TEST(RequiredLiteralTest, CutsThePatternWhereARarerTailStarts)
{
    struct Case {
        std::string_view pattern;
        bool ignore_case;
        std::string_view tail;
    };
    const Case cases[] = {
        {"\\b[a-z]{6,}[0-9]{3}_[a-z]{4,}\\b", false, "[0-9]{3}_[a-z]{4,}\\b"},
        {"\\w*\\d+x", false, "\\d+x"},          // an optional start may be anything
        {"[a-z]+?[0-9]{3}", true, "[0-9]{3}"},  // lazy quantifiers are cut too
        {"[^ ]+\\.[0-9]", false, "\\.[0-9]"},   // a negated class is nearly everything
        // Kept whole: its start is as rare, its tail too common, or a form is not read.
        {"[0-9]{14,}", false, "[0-9]{14,}"},
        {"\\d+[a-z]", false, "\\d+[a-z]"},
        {"[a-z]+_[a-z]", false, "[a-z]+_[a-z]"},    // lines with _x are everywhere
        {"[a-z]*[0-9]?", false, "[a-z]*[0-9]?"},    // nothing mandatory
        {"[a-z]+(1|2)", false, "[a-z]+(1|2)"},      // a group
        {"[a-z]+[0-9]|x", false, "[a-z]+[0-9]|x"},  // alternation
        {"([a-z])+\\1[0-9]", false, "([a-z])+\\1[0-9]"},
        {"[a-z]++[0-9]", false, "[a-z]++[0-9]"},  // possessive
        {"[a-z]+\\K[0-9]", false, "[a-z]+\\K[0-9]"},
        {"[a-z]+\\Q1\\E", false, "[a-z]+\\Q1\\E"},
        {"[]a-z]+[0-9]", false, "[]a-z]+[0-9]"},
        {"[[:alpha:]]+[0-9]", false, "[[:alpha:]]+[0-9]"},  // a POSIX class is counted as all
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RequiredTail(c.pattern, c.ignore_case), c.tail) << c.pattern;
    }
}

}  // namespace
