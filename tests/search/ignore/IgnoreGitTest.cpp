// Our ignore verdicts against `git check-ignore`, on real work trees: a table of rule files and
// entries per behaviour, and generated rules and paths.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "search/ignore/IgnoreNode.h"
#include "tests/search/ignore/GitIgnoreTree.h"

using namespace trovex::ignore;

namespace {

using namespace std::string_literals;

// Holds our ignore verdicts against those of git on the same files. A group names rule files and
// entries but no expected verdicts; ExpectSameAsGit builds them in a fresh scratch tree, lets git
// judge every entry, then asks an IgnoreNode the same and compares one by one. The tests differ
// only in where their groups come from: a table by behaviour, seeded random rules, and one very
// long rule file.
struct IgnoreGroup {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // under the scratch root
    std::vector<std::string> entries;                        // under the work tree
    // Set up as work trees before the rule files are written. They must be named apart from
    // `files`, as rules of the outer tree stop at them.
    std::vector<std::string> nested_work_trees = {};
    // Empty starts at the top of the work tree. Otherwise our side starts in this folder and has
    // to pick up the rules of the folders above it by itself.
    std::string start_folder = "";
};

// Every entry (and every folder on its way) gets git's verdict; both verdicts must occur.
void ExpectSameAsGit(const IgnoreGroup& group)
{
    SCOPED_TRACE(group.name);
    GitIgnoreTree tree;
    for (const std::string& nested : group.nested_work_trees)
        tree.InitWorkTree(nested);
    for (const auto& [path, contents] : group.files)
        tree.Write(path, contents);
    for (const std::string& entry : group.entries)
        tree.Entry(entry);
    // Asked once, after all rule files and entries are in place. The check of failed() must come
    // before the verdicts are used, or a git that did not run could pass for one that ignores
    // nothing.
    const std::set<std::string> git_ignored = tree.GitIgnored();
    ASSERT_FALSE(tree.failed()) << "git check-ignore failed";

    const std::string start_path =
        tree.repo() + (group.start_folder.empty() ? "" : "/" + group.start_folder);
    auto start = IgnoreNode::ForStartFolder(start_path, tree.dirs());
    ASSERT_TRUE(start);
    size_t ignored = 0;
    size_t asked = 0;
    for (const std::string& entry : tree.entries()) {
        // The added slash keeps out the start folder itself and its namesakes: for `a/b`, the
        // entry `a/b/top` is compared, while `a/b` and `a/bc` are not.
        if (!group.start_folder.empty() && !entry.starts_with(group.start_folder + "/"))
            continue;
        ++asked;
        const bool git = git_ignored.count(entry) > 0;
        ignored += git;
        EXPECT_EQ(tree.OurIgnored(*start, group.start_folder, entry), git) << "entry " << entry;
    }
    // A group whose entries all get the same verdict would also pass with a matcher that gives one
    // fixed answer. So at least one entry must be ignored and at least one kept.
    EXPECT_GT(ignored, 0u);
    EXPECT_LT(ignored, asked);
}

TEST(IgnoreGitTest, RuleSyntaxMatchesGit)
{
    // An entry with a trailing slash is a folder, others are files, which is what the folders-only
    // rules turn on. Two literals need their odd form: `\xff` and `1` are split because a hex
    // escape would swallow the digit, and the rule with a NUL carries the `s` suffix because a
    // plain literal would end at the NUL. A new group needs entries of both verdicts.
    const IgnoreGroup groups[] = {
        {"comments, blank lines, escaped #",
         {{"repo/.gitignore", "# comment\n\n#x\n\\#hash\n  \n\t\nkeep\n"}},
         {"#x", "#hash", "comment", "keep", "other", " ", "\t"}},
        {"trailing spaces trimmed unless escaped; tabs stay",
         {{"repo/.gitignore", "tr  \nsp\\ \nesc\\  \ntab\t\nback\\\\  \n"}},
         {"tr", "tr ", "sp ", "sp", "esc ", "esc", "tab\t", "tab", "back\\", "back"}},
        {"negation, escaped !",
         {{"repo/.gitignore", "*.log\n!keep.log\n\\!bang\n!nothing\n!\n"}},
         {"a.log", "keep.log", "!bang", "bang", "sub/a.log", "sub/keep.log", "nothing"}},
        {"an excluded folder blocks re-inclusion below it",
         {{"repo/.gitignore", "build/\n!build/keep.c\nout/*\n!out/keep.c\n"}},
         {"build/keep.c", "build/x.c", "out/keep.c", "out/x.c", "out/sub/keep.c"}},
        {"anchors: leading and middle slash",
         {{"repo/.gitignore", "/top\nmid/dir\n/a/**/z\nany\n//twice\n"}},
         {"top", "sub/top", "mid/dir", "sub/mid/dir", "any", "sub/any", "a/z", "a/b/z", "a/b/c/z",
          "b/a/z", "twice"}},
        {"trailing slash: folders only",
         {{"repo/.gitignore", "cache/\nlib/\n/only/\ndeep/x/\n"}},
         {"cache/", "sub/cache", "x/lib/", "lib", "only/", "sub/only/", "deep/x/", "deep/y/x/",
          "deep/z/x"}},
        {"*, ?, sets, ranges, classes, escapes",
         {{"repo/.gitignore", "*.o\nfile?.txt\n[abc].c\n[!x-y]y\n[^a]n\n[a-c]r\nq[[:digit:]]\n"
                              "w[[:upper:][:space:]]\n\\*star\n[]]b\n[a-]m\n"
                              "s[[:punct:]]\nk[[:alpha:]]*[[:xdigit:]]\n"}},
         {"a.o", "b.oo", "file1.txt", "file12.txt", "a.c", "d.c", "ay",  "xy",
          "zy",  "an",   "bn",        "br",         "dr",  "q1",  "qa",  "wA",
          "w ",  "wa",   "*star",     "xstar",      "]b",  "xb",  "-m",  "am",
          "bm",  "s!",   "s_",        "sa",         "kab", "kz9", "kzz", "k9a"}},
        {"** forms",
         {{"repo/.gitignore", "**/deep\nlogs/**\nx/**/y\nm/**z\n**/q/**\nn/**/\n"}},
         {"deep", "a/deep", "a/b/deep", "logs/1", "logs/a/2", "logsx/1", "x/y", "x/a/y", "x/a/b/y",
          "xx/y", "m/z", "m/az", "m/a/z", "q/1", "a/q/1", "n/d/", "n/f", "n/a/d/"}},
        {"globs over whole paths",
         {{"repo/.gitignore", "/*.top\na/*\n!a/keep\nb/*/c\nd/[x-z]?\ne/\\*f\ng/**/h/**/i\n"
                              "*/j/\nk/**/\nl/*.c\n"}},
         {"1.top", "s/1.top", "a/1", "a/keep", "a/s/1", "b/c",   "b/1/c",     "b/1/2/c",
          "d/x1",  "d/a1",    "d/x", "e/*f",   "e/xf",  "g/h/i", "g/1/h/2/i", "g/hi",
          "s/j/",  "s/t/j/",  "j/",  "k/1/",   "k/f",   "l/a.c", "l/s/a.c"}},
        {"a deeper .gitignore wins over a shallower one",
         {{"repo/.gitignore", "*.tmp\n!*.keep\n*.keep\n!b.keep\n"},
          {"repo/sub/.gitignore", "!a.tmp\nb.keep\n"}},
         {"a.tmp", "b.keep", "c.keep", "sub/a.tmp", "sub/b.keep", "sub/c.tmp", "sub/deeper/a.tmp",
          "sub/deeper/b.keep"}},
        {"info/exclude and the default global file",
         {{"repo/.git/info/exclude", "*.ex\n!g.ex\n"},
          {"home/.config/git/ignore", "*.gl\ng.ex\nh.ex\n"},
          {"repo/.gitignore", "!b.gl\n"}},
         {"a.ex", "g.ex", "h.ex", "a.gl", "b.gl", "sub/a.gl"}},
        {"core.excludesFile in ~/.gitconfig replaces the default file",
         {{"home/.gitconfig", "[user]\n\tname = x\n[Core]\n\texcludesFile = \"~/my ignore\" ; c\n"},
          {"home/my ignore", "*.mine\n"},
          {"home/.config/git/ignore", "*.xdg\n"}},
         {"a.mine", "a.xdg", "a.c"}},
        {"core.excludesFile in the XDG config",
         {{"home/.config/git/config", "[core]\n\texcludesfile = ~/x-ignore\n"},
          {"home/x-ignore", "*.x\n"}},
         {"a.x", "a.y"}},
        {"a nested work tree starts its own rules",
         {{"repo/.gitignore", "*.log\ninner-only\n"}, {"repo/nested/.gitignore", "*.txt\n"}},
         {"a.log", "a.txt", "nested/a.log", "nested/a.txt", "nested/inner-only", "nested/d/a.txt"},
         {"nested"}},
        {"start folder deep in the work tree",
         {{"repo/.gitignore", "*.o\n/a/b/top\nb/mid\n"}, {"repo/a/.gitignore", "!keep.o\nb/mid\n"}},
         {"a/b/x.o", "a/b/keep.o", "a/b/top", "a/b/c/top", "a/b/mid", "a/b/c/x.c"},
         {},
         "a/b"},
        {"malformed patterns match nothing",
         {{"repo/.gitignore", "bad[\nok\nalso\\\n[[:nope:]]x\n!ok[\nr[a-\nfine\n"}},
         {"bad[", "bad", "ok", "also\\", "also", "nopex", "ra", "r[a-", "fine"}},
        {"bytes that are not UTF-8",
         {{"repo/.gitignore", "\xff*\n*.\xe9\nr[\x80-\xff]\n"}},
         {"\xff"
          "1",
          "a.\xe9", "a.e", "\xc3\xa9", "r\xc3", "ra"}},
        {"CRLF line ends and a byte-order mark",
         {{"repo/.gitignore", "\xEF\xBB\xBF"
                              "bom\r\ncr\r\nlast"}},
         {"bom", "cr", "last", "other"}},
        {"a NUL ends a rule",
         {{"repo/.gitignore", "nul\0tail\nx\n"s}},
         {"nul", "nultail", "x", "y"}},
    };
    // Each call makes its own scratch tree, so rules, home files and nested work trees of one
    // group cannot reach the next.
    for (const IgnoreGroup& group : groups)
        ExpectSameAsGit(group);
}

// Random rules over a small alphabet, so they often meet the random paths (and with the odd
// pieces: escapes, unclosed and empty sets, spaces, runs of stars); a folder per rule file,
// all asked of git in one batch.
TEST(IgnoreGitTest, GeneratedRulesMatchGit)
{
    // The seed is fixed and the standard defines the sequence of mt19937, so each run makes the
    // same rules and paths and a mismatch can be repeated.
    std::mt19937 random(17);
    // All choices draw from the one generator, so an added or moved draw changes every rule and
    // path after it.
    auto pick = [&](const std::vector<std::string>& choices) {
        return choices[random() % choices.size()];
    };
    const std::vector<std::string> names = {"a", "b",   "ab", "ba", "a.c", "b.c", "aa.c",
                                            "x", "a b", "*",  "]",  "a ",  ".c",  "a\\"};
    const std::vector<std::string> pieces = {
        "a",    "b",     "x",    ".c",          "*",   "?",    "[ab]",        "[!a]", "**",
        "/",    "[a-b]", "\\a",  "[[:alpha:]]", "***", "\\*",  "[a-",         " ",    "\\ ",
        "[]a]", "[!]",   "/**/", "**/",         "/**", "[^.]", "[[:punct:]]", "\\"};
    auto random_rule = [&] {
        std::string rule = random() % 5 == 0 ? "!" : "";
        if (random() % 4 == 0)
            rule += "/";
        const size_t length = 1 + random() % 4;
        for (size_t i = 0; i < length; ++i)
            rule += pick(pieces);
        if (random() % 5 == 0)
            rule += "/";
        return rule;
    };
    // The depth is 0 to 2, so a path has one to three names.
    auto random_path = [&] {
        std::string path = pick(names);
        for (size_t depth = random() % 3; depth > 0; --depth)
            path += "/" + pick(names);
        return path;
    };

    IgnoreGroup group{"generated", {}, {}};
    for (int folder = 0; folder < 24; ++folder) {
        const std::string base = "f" + std::to_string(folder) + "/";
        // Two rule files per folder, such as `f0/.gitignore` and `f0/a/.gitignore`. As `a` is also
        // one of the names, some paths lead through the deeper file, and its rules compete with
        // those above.
        for (const std::string& rule_folder : {base, base + "a/"}) {
            std::string rules;
            for (int i = 0; i < 5; ++i)
                rules += random_rule() + "\n";
            group.files.push_back({"repo/" + rule_folder + ".gitignore", rules});
        }
        for (int i = 0; i < 12; ++i)
            group.entries.push_back(base + random_path());
    }
    // A path that names a folder elsewhere stays a folder: make files only where no folder is.
    std::set<std::string> folders;
    // Collects every folder on the way to an entry: `f0/a/b` adds `f0` and `f0/a`. This needs a
    // full pass before any entry is changed, since `f0/a` may be drawn before the path that makes
    // it a folder.
    for (const std::string& entry : group.entries)
        for (size_t slash = entry.find('/'); slash != std::string::npos;
             slash = entry.find('/', slash + 1))
            folders.insert(entry.substr(0, slash));
    for (std::string& entry : group.entries)
        if (folders.count(entry))
            entry += "/";
    ExpectSameAsGit(group);
}

// A rule file of 100,000 lines, well past a mebibyte, in the shapes large generated files
// take: every line counts, the last as much as the first.
TEST(IgnoreGitTest, LongRuleFileMatchesGit)
{
    constexpr int kLines = 100000;
    std::string rules;
    for (int i = 0; i < kLines; ++i) {
        const std::string n = std::to_string(i);
        // Eight shapes take turns, 12,500 lines of each, so a number has a rule of one shape only.
        switch (i % 8) {
        case 0:
            rules += "file_" + n + ".c\n";
            break;
        case 1:
            rules += "/dir_" + n + "/file_" + n + ".c\n";
            break;
        case 2:
            rules += "*_" + n + ".o\n";
            break;
        case 3:
            rules += "pre_" + n + "*\n";
            break;
        case 4:
            rules += "dir_" + n + "/*.tmp\n";
            break;
        case 5:
            rules += "glob_" + n + ".[ch]\n";
            break;
        case 6:
            // Takes back the rule written six lines before: at 14 the line is `!file_8.c`. Those
            // names are ignored only if this later line is lost or the order of the rules is mixed
            // up.
            rules += "!file_" + std::to_string(i - 6) + ".c\n";
            break;
        default:
            // Matches each name that ends in these digits, not just one: `*7` also catches `a17`.
            rules += "*" + n + "\n";
            break;
        }
    }
    // No generated line matches `file_99999.c`, because 99999 falls to the default shape. Only
    // this last line ignores it, so a file cut short shows up at once. `file_99998.c` has no rule
    // at all and gives the kept entry the comparison asks for.
    rules += "file_99999.c\n";
    IgnoreGroup group{"long", {{"repo/.gitignore", rules}}, {"file_99999.c", "file_99998.c"}};
    std::mt19937 random(5);
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(random() % kLines);
        // Tries a name of every shape for the same number, though mostly one rule fits. With 3,
        // `pre_3x` is ignored and `glob_3.h` is kept, so near misses are tested along with the
        // hits.
        for (const std::string& entry :
             {"file_" + n + ".c", "dir_" + n + "/file_" + n + ".c", "x_" + n + ".o",
              "pre_" + n + "x", "dir_" + n + "/a.tmp", "glob_" + n + ".h", "a" + n})
            group.entries.push_back(entry);
    }
    ExpectSameAsGit(group);
}

}  // namespace
