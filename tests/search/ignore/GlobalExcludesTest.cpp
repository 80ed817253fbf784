// Finding the global excludes file: the configuration reader on a table (git config reads
// every well-formed case the same way), and where the file is looked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "search/ignore/GlobalExcludes.h"
#include "tests/support/TempTree.h"

using namespace trovex::ignore;

namespace {

// Tests the configuration reader and the path lookup that goes with it. The first test runs each
// table row through core_excludes_file and, where git accepts the text, through the git binary as
// well, so one expected value is held against both. The second keeps one scratch tree and adds or
// replaces configuration files step by step, so each expectation depends on the files written
// before it and its lines cannot be reordered.
struct ConfigCase {
    const char* config;
    std::optional<std::string> value;
    bool git_reads_it;  // false: git refuses the file, where we skip the broken entry
};

// What `git config --file` answers for core.excludesFile, or nothing.
std::optional<std::string> GitValue(TempTree& tree, const std::string& config)
{
    std::string file = tree.file("config", config);
    std::string out = tree.path("out");
    // std::system gives back only a status, so the shell sends git's answer to a file that is read
    // afterwards.
    std::string command = "GIT_CONFIG_NOSYSTEM=1 git config --file '" + file +
                          "' --get core.excludesFile > '" + out + "' 2>/dev/null";
    int status = std::system(command.c_str());
    // git exits non-zero for a key that is not set as well as for a file it cannot parse, so both
    // come back as nullopt.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    std::ifstream in(out, std::ios::binary);
    std::string value((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // git ends the answer with one newline. Only that one is dropped, so blanks that belong to the
    // value still take part in the comparison.
    if (value.ends_with('\n'))
        value.pop_back();
    return value;
}

TEST(GlobalExcludesTest, ReadsCoreExcludesFileAsGitDoes)
{
    // Where a key is set more than once the last value wins, across sections too: `one` then
    // `three` gives `three`. A broken entry does not undo an earlier good one, so `first` stays.
    const ConfigCase cases[] = {
        {"[core]\n\texcludesFile = a\n", "a", true},
        {"[CORE]\nEXCLUDESFILE=b", "b", true},
        {"[core \"x\"]\nexcludesFile = c\n", std::nullopt, true},
        {"[core.x]\nexcludesFile = c\n", std::nullopt, true},
        {"[core] excludesfile = d\n", "d", true},
        {"[core]\nexcludesfile = \"e  f\" # comment\n", "e  f", true},
        {"[core]\nexcludesfile = g \t h  ; comment\n", "g   h", true},  // a space per blank
        {"[core]\nexcludesfile = a\\\\b\\\"c\\td\n", "a\\b\"c\td", true},
        {"[core]\nexcludesfile = one\n[other]\nexcludesfile = two\n[core]\nexcludesfile = three\n",
         "three", true},
        {"# c\n; c\n[user]\n\tname = x\n[core]\r\n\texcludesfile = ~/x\r\n", "~/x", true},
        {"[core]\nexcludesfile = con\\\ntinued\n", "continued", true},
        {"[core]\nexcludesfile = first\nexcludesfile = \"unclosed\n", "first", false},
        {"[core]\nexcludesfile = bad\\q\n", std::nullopt, false},
        {"[core\nexcludesfile = x\n", std::nullopt, false},
        {"", std::nullopt, true},
    };
    TempTree tree;
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.config);
        EXPECT_EQ(core_excludes_file(c.config), c.value);
        if (c.git_reads_it) {
            EXPECT_EQ(GitValue(tree, c.config), c.value);
        }
    }
}

TEST(GlobalExcludesTest, LooksWhereGitLooks)
{
    TempTree tree;
    const std::string home = tree.dir("home");
    const std::string xdg = tree.dir("xdg");
    // Without an XDG folder the default lies under home's .config; with neither folder the path is
    // empty.
    EXPECT_EQ(global_excludes_path({home, ""}), home + "/.config/git/ignore");
    EXPECT_EQ(global_excludes_path({home, xdg}), xdg + "/git/ignore");
    EXPECT_EQ(global_excludes_path({"", ""}), "");

    tree.file("xdg/git/config", "[core]\nexcludesFile = ~/from-xdg\n");
    EXPECT_EQ(global_excludes_path({home, xdg}), home + "/from-xdg");
    tree.file("home/.gitconfig", "[core]\nexcludesFile = /abs/from-home\n");
    EXPECT_EQ(global_excludes_path({home, xdg}), "/abs/from-home");  // ~/.gitconfig is read last
    tree.file("home/.gitconfig", "[core]\nexcludesFile = ~\n");
    EXPECT_EQ(global_excludes_path({home, xdg}), home);
    // Another user's home is not resolved: the path is empty, and neither the XDG config's value
    // nor the default file steps in.
    tree.file("home/.gitconfig", "[core]\nexcludesFile = ~someone/x\n");
    EXPECT_EQ(global_excludes_path({home, xdg}), "");
}

}  // namespace
