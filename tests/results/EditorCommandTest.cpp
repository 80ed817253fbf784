// The command "Open at Line" starts: the user's template, the desktop's preferred editor, or none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/EditorCommand.h"

namespace {

using Words = std::vector<std::string>;

// Turns an editor setting or a desktop entry's command into the argument list that opens a file at
// a line. A command line is first split into words, and placeholders are filled in word by word
// afterwards, so blanks in a path never break an argument. The user's template wins over the
// desktop's command, and a null or empty template hands the choice to the desktop. False means a
// malformed line, while true with no arguments means there is no editor command to run.
TEST(EditorCommandTest, SplitsCommandLinesAsAShellWithoutExpandingAnything)
{
    const struct {
        const char* line;
        Words words;
    } cases[] = {
        {"", {}},
        {"  code  --goto\t{file}:{line} ", {"code", "--goto", "{file}:{line}"}},
        {"'/opt/My Editor/ed' +{line} {file}", {"/opt/My Editor/ed", "+{line}", "{file}"}},
        {R"("/opt/My \"Best\" Ed" a\ b $HOME ~ *)",
         {"/opt/My \"Best\" Ed", "a b", "$HOME", "~", "*"}},
        {R"(ed "" x)", {"ed", "", "x"}},
        {R"(ed 'it''s')", {"ed", "its"}},
    };
    for (const auto& c : cases) {
        Words words;
        ASSERT_TRUE(split_command_line(c.line, &words)) << c.line;
        EXPECT_EQ(words, c.words) << c.line;
    }
    Words words;
    // A quote left open fails the whole line, whichever kind of quote it is.
    EXPECT_FALSE(split_command_line("ed 'open", &words));
    EXPECT_FALSE(split_command_line("ed \"open", &words));
}

TEST(EditorCommandTest, TheUsersTemplateComesFirstAndKeepsEveryArgumentWhole)
{
    // Catches filling in by turns: with the path put in first, a later pass for {line} would make
    // its name "a 42.c".
    const std::string path =
        "/src/my dir/a {line}.c";  // blanks, and a placeholder's text, in the path
    const struct {
        const char* editor;
        Words argv;
    } cases[] = {
        {"code --goto {file}:{line}", {"code", "--goto", path + ":42"}},
        {"'/opt/My Editor/ed' +{line} {file}", {"/opt/My Editor/ed", "+42", path}},
        {"gvim --remote-silent +{line}",
         {"gvim", "--remote-silent", "+42", path}},  // {file} added last
        {"ed --at={file}#L{line}", {"ed", "--at=" + path + "#L42"}},
    };
    for (const auto& c : cases) {
        Words argv;
        ASSERT_TRUE(open_at_line_command(c.editor, "gedit %U", path, 42, &argv)) << c.editor;
        EXPECT_EQ(argv, c.argv) << c.editor;
    }
    // A broken template is an error; it does not fall back to the desktop's command passed beside
    // it.
    Words argv{"stale"};
    EXPECT_FALSE(open_at_line_command("ed '{file}", "gedit %U", path, 42, &argv));
}

TEST(EditorCommandTest, PassesTheLineToEachKnownEditorTheDesktopPrefers)
{
    const std::string path = "/src/a b.c";
    const struct {
        const char* exec;
        Words argv;
    } cases[] = {
        {"/usr/share/code/code --unity-launch %F",
         {"/usr/share/code/code", "--unity-launch", "--goto", path + ":7"}},
        {"codium %F", {"codium", "--goto", path + ":7"}},
        {"kate -b %U", {"kate", "-b", "--line", "7", path}},
        {"kwrite %U", {"kwrite", "--line", "7", path}},
        {"gedit %U", {"gedit", "+7", path}},
        {"gvim -f %F", {"gvim", "-f", "+7", path}},
        {"emacsclient -c -a emacs %F", {"emacsclient", "-c", "-a", "emacs", "+7", path}},
        {"subl %F", {"subl", path + ":7"}},
        {"/opt/idea/bin/idea.sh %f", {"/opt/idea/bin/idea.sh", "--line", "7", path}},
        {"env GDK_BACKEND=x11 /usr/bin/gedit %U",
         {"env", "GDK_BACKEND=x11", "/usr/bin/gedit", "+7", path}},
        {"gedit", {"gedit", "+7", path}},  // no file code: the file goes last
        {"flatpak run --branch=stable --command=code com.visualstudio.code --new %F",
         {"flatpak", "run", "--branch=stable", "--command=code", "com.visualstudio.code", "--new",
          "--goto", path + ":7"}},
        {"/usr/bin/flatpak run --branch=stable org.gnome.gedit %U",
         {"/usr/bin/flatpak", "run", "--branch=stable", "org.gnome.gedit", "+7", path}},
        {"gedit --name=100%% %i %U", {"gedit", "--name=100%", "+7", path}},
    };
    for (const auto& c : cases) {
        Words argv;
        ASSERT_TRUE(open_at_line_command(nullptr, c.exec, path, 7, &argv)) << c.exec;
        EXPECT_EQ(argv, c.argv) << c.exec;
        Words with_empty_variable;
        ASSERT_TRUE(open_at_line_command("", c.exec, path, 7, &with_empty_variable));
        EXPECT_EQ(with_empty_variable, c.argv) << "an empty TROVEX_EDITOR counts as unset";
    }
}

TEST(EditorCommandTest, AnUnknownOrMissingApplicationLeavesThePlainOpen)
{
    // The list covers an application that is not known, no command, one that can't be split, and
    // runners with no program after them. None is an error here, unlike a broken template of the
    // user's.
    for (const char* exec : {"libreoffice --writer %U", "", "'unclosed %F", "env", "flatpak run"}) {
        // Filled beforehand to show that the call empties the list, so a caller can go by empty()
        // alone.
        Words argv{"stale"};
        ASSERT_TRUE(open_at_line_command(nullptr, exec, "/src/a.c", 3, &argv)) << exec;
        EXPECT_TRUE(argv.empty()) << exec;
    }
}

}  // namespace
