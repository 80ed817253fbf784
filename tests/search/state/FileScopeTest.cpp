// The extension filter, as a table of lists and paths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "search/state/FileScope.h"
#include "search/state/SearchState.h"

namespace {

// Sets the window's list and limit for a test and puts back what it found.
class FileScopeTest : public testing::Test {
  protected:
    void SetUp() override
    {
        file_scope_tokens = tokens_;
        htvx_limit_file_scope_flag = true;
    }
    void TearDown() override
    {
        file_scope_tokens = saved_tokens_;
        htvx_limit_file_scope_flag = saved_limit_;
    }
    // Sets the list as typed.
    void SetList(const char* list) { strcpy(tokens_, list); }

    char* const saved_tokens_ = file_scope_tokens;  // not owned
    const bool saved_limit_ = htvx_limit_file_scope_flag;
    char tokens_[kFileScopeTokensSize] = {};
};

struct ScopeCase {
    const char* list;
    const char* path;
    bool passes;
};

TEST_F(FileScopeTest, AnswersTable)
{
    const ScopeCase cases[] = {
        {"c cpp cc h hpp", "/x/main.cpp", true},
        {"c cpp cc h hpp", "/x/main.CPP", false},         // case counts
        {"c cpp cc h hpp", "/x/Makefile", false},         // no full stop
        {"c cpp cc h hpp", "/x/my.dir/Makefile", false},  // extension "dir/Makefile"
        {"c cpp cc h hpp", "/x/pack.tar.h", true},        // only the last full stop counts
        {"c cpp cc h hpp", "/x/.h", true},
        {"c cpp cc h hpp", "/x/name.", false},    // empty extension
        {"c cpp cc h hpp", "/x/main.cp", false},  // a prefix of a token is not a token
        {"*.c, *.h", "/x/a.c", true},
        {"*.c, *.h", "/x/a.h", true},
        {"*.c, *.h", "/x/a.cc", false},
        {"tar.gz", "/x/a.gz", true},
        {"tar.gz", "/x/a.tar", true},
        {"tar.gz", "/x/a.tar.gz", true},
        {"tar.gz", "/x/a.zip", false},
        {"*.*", "/x/a.c", false},  // only delimiters: no token
        {" , ", "/x/a.c", false},
        {" cc ,  hpp ", "/x/a.hpp", true},
        {" cc ,  hpp ", "/x/a.cc", true},
        {" cc ,  hpp ", "/x/a.c", false},
    };
    for (const ScopeCase& c : cases) {
        SetList(c.list);
        EXPECT_EQ(check_file_scope(c.path), c.passes) << "list '" << c.list << "' path " << c.path;
        EXPECT_STREQ(file_scope_tokens, c.list) << "the list must stay as typed";
    }
}

TEST_F(FileScopeTest, EverythingPassesWhenTheLimitIsOffOrTheListEmpty)
{
    htvx_limit_file_scope_flag = false;
    SetList("c h");
    EXPECT_TRUE(check_file_scope("/x/Makefile"));
    EXPECT_TRUE(check_file_scope("/x/a.java"));

    htvx_limit_file_scope_flag = true;
    SetList("");
    EXPECT_TRUE(check_file_scope("/x/Makefile"));
    file_scope_tokens = nullptr;
    EXPECT_TRUE(check_file_scope("/x/a.java"));
}

}  // namespace
