// The chain of rule files a walk keeps per folder: `.ignore` files beside `.gitignore` ones,
// work trees found through `.git` files, and rule files that are not what they seem.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "search/ignore/IgnoreNode.h"
#include "search/ignore/RuleFile.h"
#include "tests/search/ignore/GitIgnoreTree.h"
#include "tests/support/TempTree.h"

using namespace trovex::ignore;

namespace {

// Tests the chain of rule files on scratch trees: a test lays out its files first, gets a node
// from IgnoreNode::ForStartFolder, then asks it or the children EnterFolder makes about single
// names. ListKept does the same as a whole recursive walk, so its result can be set against a list
// or the output of rg. Shell runs git and rg, both to build trees and as a reference. The later
// tests cover rule files that cannot or must not be read, folder marks, and nodes shared by
// threads.
int Shell(const std::string& command)
{
    int status = std::system(command.c_str());
    // A command that did not exit normally gives -1, so it cannot be taken for the 0 that the
    // callers look for.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The files a walk from `node` would search: hidden names skipped, ignored entries left out,
// ignored folders not entered.
void ListKept(const std::shared_ptr<const IgnoreNode>& node, const std::string& folder,
              const std::string& relative, std::set<std::string>& kept)
{
    DIR* dir = opendir(folder.c_str());
    ASSERT_TRUE(dir) << folder;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Besides hidden names this drops `.` and `..`, without which the recursion would go round
        // in circles.
        if (name.starts_with('.'))
            continue;
        // A symbolic link has its own type, so it counts as a file and is not entered.
        const bool is_folder = entry->d_type == DT_DIR;
        if (node->Ignored(name, is_folder))
            continue;
        if (!is_folder) {
            kept.insert(relative + name);
            continue;
        }
        // The descriptor is closed as soon as EnterFolder returns, before the child is asked
        // anything, so a child must get by without it.
        int fd = open((folder + "/" + name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        auto child = node->EnterFolder(fd, name);
        close(fd);
        ListKept(child, folder + "/" + name, relative + name + "/", kept);
    }
    closedir(dir);
}

std::set<std::string> Lines(const std::string& path)
{
    // A set, because rg lists files in no fixed order.
    std::set<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}

TEST(IgnoreNodeTest, IgnoreFilesRankAsInRipgrep)
{
    TempTree tree;
    const UserDirs dirs{tree.dir("home"), tree.path("home/.config")};
    tree.file("outside/.ignore", "*.a\n!keep.gi\n");
    tree.file("outside/.gitignore", "*.b\n");  // outside any work tree: not read
    // These two rules would drop `keep.gi` and `sub/x.c`, but `!keep.gi` in the outer `.ignore`
    // and `!x.c` in `sub/.ignore` bring them back, while `sub/y.c` stays out. In `nested`, `1.c`
    // is kept because `*.c` ends at the inner work tree, yet `1.a` still goes, as the outer
    // `.ignore` does not end there.
    tree.file("outside/repo/.gitignore", "*.gi\n*.c\n");
    tree.file("outside/repo/sub/.ignore", "!x.c\n");
    tree.file("outside/repo/nested/.gitignore", "*.n\n");
    ASSERT_EQ(
        Shell("cd '" + tree.path("outside/repo") + "' && git init -q && cd nested && git init -q"),
        0);
    for (const char* file :
         {"1.a", "1.b", "repo/1.a", "repo/1.b", "repo/keep.gi", "repo/other.gi", "repo/1.c",
          "repo/sub/x.c", "repo/sub/y.c", "repo/nested/1.c", "repo/nested/1.n", "repo/nested/1.a"})
        tree.file(std::string("outside/") + file, "");

    std::set<std::string> kept;
    ListKept(IgnoreNode::ForStartFolder(tree.path("outside"), dirs), tree.path("outside"), "",
             kept);
    // Any `.ignore` beats every `.gitignore`; a nested work tree leaves the outer .gitignore.
    const std::set<std::string> expected = {"1.b", "repo/1.b", "repo/keep.gi", "repo/nested/1.c",
                                            "repo/sub/x.c"};
    EXPECT_EQ(kept, expected);

    // The skip leaves the test here, after the comparison with the expected list has been made.
    if (Shell("command -v rg >/dev/null") != 0)
        GTEST_SKIP() << "rg is not installed: compared with the expected list only";
    // The scratch HOME and --no-config keep the user's own settings out of the answer. The output
    // goes beside `outside`, not into it, or rg could list its own output file.
    ASSERT_EQ(Shell("cd '" + tree.path("outside") + "' && HOME='" + dirs.home +
                    "' rg --files --no-config > '" + tree.path("rg-files") + "'"),
              0);
    EXPECT_EQ(kept, Lines(tree.path("rg-files")));
}

TEST(IgnoreNodeTest, GitFilesLeadToInfoExclude)
{
    GitIgnoreTree linked;
    // The empty commit below gives `git worktree add` something to check out.
    const std::string main = linked.repo();
    // A linked worktree: its `.git` file names a folder whose `commondir` holds info/exclude.
    ASSERT_EQ(Shell("cd '" + main +
                    "' && git -c user.name=t -c user.email=t@t commit -q --allow-empty -m c && "
                    "git worktree add -q ../linked 2>/dev/null"),
              0);
    // Written to the main repository but asked about through the linked tree, so `a.ex` is ignored
    // only if the whole way from the `.git` file over `commondir` was followed.
    linked.Write("repo/.git/info/exclude", "*.ex\n");
    linked.Write("linked/a.ex", "");
    linked.Write("linked/a.c", "");
    auto node = IgnoreNode::ForStartFolder(main + "/../linked", linked.dirs());
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->in_work_tree());
    EXPECT_TRUE(node->Ignored("a.ex", false));
    EXPECT_FALSE(node->Ignored("a.c", false));
    // git has to agree: with -q, status 0 means the path is ignored.
    EXPECT_EQ(
        Shell("cd '" + main + "/../linked' && GIT_CONFIG_NOSYSTEM=1 git check-ignore -q a.ex"), 0);

    // A submodule's kind: `gitdir:` relative to the work tree, no commondir.
    TempTree tree;
    // `../store.git` counts from `work`, the folder that holds the `.git` file. `*.sub` stands
    // nowhere else, so a hit on `a.sub` shows that the path was resolved from there.
    tree.file("store.git/info/exclude", "*.sub\n");
    tree.file("work/.git", "gitdir: ../store.git\n");
    tree.file("work/.gitignore", "*.gi\n");
    node = IgnoreNode::ForStartFolder(tree.path("work"), {tree.path("home"), ""});
    EXPECT_TRUE(node->Ignored("a.sub", false));
    EXPECT_TRUE(node->Ignored("a.gi", false));

    // A `.git` file that names nothing still makes a work tree, without info/exclude.
    tree.file("odd/.git", "not a git file");
    tree.file("odd/.gitignore", "*.gi\n");
    node = IgnoreNode::ForStartFolder(tree.path("odd"), {tree.path("home"), ""});
    // Outside a work tree a `.gitignore` is not read, so this hit shows that `odd` was taken for
    // one.
    EXPECT_TRUE(node->Ignored("a.gi", false));
    EXPECT_FALSE(node->Ignored("a.sub", false));
}

// A sparse rule file of `size` bytes: `*.in` first, `*.out` last, NULs between.
void WriteSparseRules(const std::string& path, size_t size)
{
    // The tail is placed so that the file is exactly `size` bytes long: it has 7 bytes, so for a
    // size of 1000 it goes to offset 993. The gap reads as NULs and need not take up disk space.
    // The newline that opens the tail ends the run of NULs, so `*.out` is a rule of its own.
    // `size` must be at least head and tail together, or the subtraction wraps or the two overlap.
    const std::string head = "*.in\n";
    const std::string tail = "\n*.out\n";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    EXPECT_EQ(pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(size - tail.size())),
              static_cast<ssize_t>(tail.size()));
    close(fd);
}

TEST(IgnoreNodeTest, RuleFilesThatAreNoFilesCountAsAbsent)
{
    TempTree tree;
    const UserDirs dirs{tree.path("home"), ""};
    // Makes `repo` a work tree. Without it the `.gitignore` files below would not be looked at,
    // and the test would say nothing about them.
    tree.dir("repo/.git");
    tree.dir("repo/fifo");
    tree.fifo("repo/fifo/.gitignore");  // opening it for reading would block
    tree.fifo("repo/fifo/.ignore");
    tree.dir("repo/folder/.gitignore/x");
    tree.dir("repo/folder/.ignore");
    tree.link("repo/device/.ignore", "/dev/zero");  // reading it would never end
    tree.file("repo/rules", "*.x\n");
    tree.link("repo/link/.gitignore", "../rules");  // git does not follow it either
    tree.link("repo/link/.ignore", "../rules");     // ripgrep does
    for (const char* folder : {"fifo", "folder", "device", "link"}) {
        SCOPED_TRACE(folder);
        auto node = IgnoreNode::ForStartFolder(tree.path("repo/") + folder, dirs);
        ASSERT_TRUE(node);
        EXPECT_FALSE(node->Ignored("a.c", false));
        // Only `link` has a readable `*.x` rule, and it comes through the `.ignore` link. In the
        // other folders the odd files add no rule and do not stop the node from being made.
        EXPECT_EQ(node->Ignored("a.x", false), std::string(folder) == "link");
    }

    // A start folder that does not exist still gives a usable node without rules. `.git` is
    // ignored there too, so that does not hang on a rule file.
    auto missing = IgnoreNode::ForStartFolder(tree.path("no/such/folder"), dirs);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->Ignored("a.x", false));
    EXPECT_TRUE(missing->Ignored(".git", true));
}

// As in git: a rule file is read to its end however long, up to a limit at which it is skipped
// whole; and the global excludes file alike.
TEST(IgnoreNodeTest, RuleFilesAreReadWholeUpToGitsLimit)
{
    TempTree tree;
    tree.dir("repo/.git");
    tree.dir("repo/long");
    tree.dir("repo/under");
    tree.dir("repo/at");
    // The two sizes sit on either side of the limit: one byte below is read to the end, the limit
    // itself is already too long. In the second case even `*.in` on the first line must not count.
    WriteSparseRules(tree.path("repo/under/.gitignore"), kRuleFileLimit - 1);
    WriteSparseRules(tree.path("repo/at/.gitignore"), kRuleFileLimit);
    std::string many_rules;
    // Three times kSetupFileCap, so a reader that stopped at that size would lose `*.out` and
    // `*.global` at the end. The length so far serves as the number, which keeps the names
    // distinct: `file_0.c`, then `file_9.c`.
    while (many_rules.size() < 3 * kSetupFileCap)
        many_rules += "file_" + std::to_string(many_rules.size()) + ".c\n";
    tree.file("repo/long/.gitignore", "*.in\n" + many_rules + "*.out\n");
    tree.file("home/excludes", many_rules + "*.global\n");
    tree.file("home/.gitconfig", "[core]\n\texcludesFile = " + tree.path("home/excludes") + "\n");
    const UserDirs dirs{tree.path("home"), ""};
    struct SizeCase {
        const char* folder;
        bool read;
    };
    for (const SizeCase& c : {SizeCase{"long", true}, {"under", true}, {"at", false}}) {
        SCOPED_TRACE(c.folder);
        auto node = IgnoreNode::ForStartFolder(tree.path("repo/") + c.folder, dirs);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->Ignored("a.in", false), c.read);
        EXPECT_EQ(node->Ignored("a.out", false), c.read);
        EXPECT_FALSE(node->Ignored("a.c", false));
        // Holds in all three folders, `at` included: skipping one file that is too long leaves the
        // other rule files in force.
        EXPECT_TRUE(node->Ignored("a.global", false));
    }
}

TEST(IgnoreNodeTest, MarksSayWhichRuleFilesToRead)
{
    TempTree tree;
    tree.dir("repo/.git");
    tree.file("repo/sub/.gitignore", "*.gi\n");
    tree.file("repo/sub/.ignore", "*.ig\n");
    tree.dir("repo/sub/inner/.git");
    auto root = IgnoreNode::ForStartFolder(tree.path("repo"), {tree.path("home"), ""});
    // One descriptor serves all four EnterFolder calls, which leave it open for the caller to
    // close.
    int fd = open(tree.path("repo/sub").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct MarksCase {
        IgnoreNode::FolderMarks marks;
        bool gi, ig;
    };
    // Both rule files exist on disk in each case, so only the marks decide what is read. Unknown
    // means looking for both; a mark for one file means the other is not read. A caller must
    // therefore pass marks only when they are complete, or rules are missed without notice.
    for (const MarksCase& c : {MarksCase{IgnoreNode::kUnknown, true, true},
                               MarksCase{IgnoreNode::kNoMarks, false, false},
                               MarksCase{IgnoreNode::kHasGitignore, true, false},
                               MarksCase{IgnoreNode::kHasIgnore, false, true}}) {
        auto sub = root->EnterFolder(fd, "sub", c.marks);
        EXPECT_EQ(sub->Ignored("a.gi", false), c.gi) << c.marks;
        EXPECT_EQ(sub->Ignored("a.ig", false), c.ig) << c.marks;
        EXPECT_TRUE(sub->Ignored(".git", true));
    }
    close(fd);
    EXPECT_EQ(root->path(), tree.path("repo"));
}

// Workers share a folder's node: they enter its subfolders and ask about entries at once.
TEST(IgnoreNodeTest, WorkersShareNodes)
{
    TempTree tree;
    tree.dir("repo/.git");
    tree.file("repo/.gitignore", "*.o\n");
    for (int i = 0; i < 4; ++i)
        tree.file("repo/d" + std::to_string(i) + "/.gitignore",
                  "!keep.o\nd" + std::to_string(i) + "\n");
    auto root = IgnoreNode::ForStartFolder(tree.path("repo"), {tree.path("home"), ""});
    // One int per worker, so the threads write to separate objects and need no lock. Elements of a
    // vector<bool> would share storage. The sums are read only after the joins.
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 4; ++worker) {
        // `worker` is copied because the loop goes on changing it while the threads run; the rest
        // is shared by reference and outlives them, as they are joined below.
        workers.emplace_back([&, worker] {
            for (int round = 0; round < 50; ++round) {
                // The workers start in different folders and move on by one each round, so they
                // keep entering the same four folders from the one root.
                const std::string name = "d" + std::to_string((worker + round) % 4);
                int fd =
                    open(tree.path("repo/" + name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                auto child = root->EnterFolder(fd, name);
                close(fd);
                // Each child ignores its own name through its own file, while the root does not,
                // so a child handed the rules of another folder would be noticed. `keep.o` and
                // `x.o` check that the child's rules come on top of the root's `*.o`.
                wrong[worker] += root->Ignored(name, true) || !root->Ignored("a.o", false) ||
                                 child->Ignored("keep.o", false) || !child->Ignored("x.o", false) ||
                                 !child->Ignored(name, false);
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
