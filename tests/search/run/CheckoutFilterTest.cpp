// Searches of a git checkout with hidden, ignored and binary files skipped, compared with what
// `rg -o -n` finds with its default filters; with the skipping off, with what it finds in every
// file with -a (a NUL a byte of its line). The walk, the pool and the delivery run with a report
// kept in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "search/match/LiteralMatcher.h"
#include "search/run/OrderedDelivery.h"
#include "search/run/SearchCounters.h"
#include "search/run/SearchJob.h"
#include "search/run/SearchPool.h"
#include "search/walk/ExtensionFilter.h"
#include "tests/search/run/MemoryReport.h"
#include "tests/support/TempTree.h"

using namespace trovex::match;
using namespace trovex::walk;
using namespace trovex::run;

namespace {

constexpr const char* kNeedle = "quokka";

// Sets an environment variable for the scope of a test and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string run_command(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, got);
        pclose(pipe);
    }
    return out;
}

// "relative/path:line" for every hit, sorted; `prefix` (the start folder and a slash) is taken
// off each path.
using HitLines = std::vector<std::string>;

HitLines our_hit_lines(const std::vector<std::string>& rows, const std::string& prefix)
{
    HitLines lines;
    std::string file;
    for (const std::string& row : rows) {
        if (row.empty() || row[0] != '\t') {
            file = row.substr(std::min(prefix.size(), row.size()));
            continue;
        }
        lines.push_back(file + ":" + row.substr(1, row.find(' ') - 1));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// What `rg -o -n` prints as path:line:match, its own notes (on binary files) left out.
HitLines rg_hit_lines(const std::string& output, const std::string& prefix)
{
    static const std::regex kHit("^(.*):([0-9]+):.*$");
    HitLines lines;
    size_t at = 0;
    while (at < output.size()) {
        size_t end = output.find('\n', at);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(at, end - at);
        at = end + 1;
        std::smatch match;
        if (line.starts_with(prefix) && std::regex_match(line, match, kHit))
            lines.push_back(match[1].str().substr(prefix.size()) + ":" + match[2].str());
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// `count` lines of `line`.
std::string repeat(const std::string& line, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += line;
    return text;
}

std::string utf16(const std::string& ascii, bool big_endian)
{
    std::string text = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        text += big_endian ? '\0' : c;
        text += big_endian ? c : '\0';
    }
    return text;
}

struct Outcome {
    std::vector<std::string> rows;
    int64_t skipped = 0;
    int64_t files_searched = 0;
};

class CheckoutFilterTest : public testing::Test {
  protected:
    void SetUp() override
    {
        // A home of its own, so neither rg nor we read the real user's git configuration.
        tree_.file("home/.config/git/ignore", "*.glob\n");
        home_.emplace("HOME", tree_.path("home"));
        xdg_.emplace("XDG_CONFIG_HOME", tree_.path("home/.config"));
        Git("repo", "init -q");
        Git("repo/nested", "init -q");
        for (const auto& [path, contents] : kTree)
            tree_.file("repo/" + path, contents);
    }

    void Git(const std::string& folder, const std::string& arguments)
    {
        const std::string command = "cd '" + tree_.dir(folder) + "' && GIT_CONFIG_NOSYSTEM=1 git " +
                                    arguments + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // One search of `start` with the skipping on or off, on `workers` workers beside the
    // search thread.
    Outcome Search(const std::string& start, bool skip, int workers,
                   ExtensionFilter scope = ExtensionFilter())
    {
        MemoryReport report;
        SearchCounters counters;
        SearchJob::Limits limits;
        limits.workers = workers;
        SearchJob job(start, true, std::move(scope),
                      std::make_unique<LiteralMatcher>(kNeedle, false), report, counters, nullptr,
                      limits, skip);
        SearchPool pool(job);
        std::unique_ptr<WalkFolder> root = pool.Begin();
        EXPECT_NE(root, nullptr) << start;
        if (root) {
            pool.Start();
            OrderedDelivery delivery(pool, job);
            delivery.Run(root.get());
        }
        pool.Finish();
        return {report.rows(), counters.skipped.load(), counters.files_searched.load()};
    }

    HitLines Rg(const std::string& start, const std::string& flags)
    {
        return rg_hit_lines(run_command("rg --no-config -o -n --no-messages " + flags + " " +
                                        kNeedle + " '" + start + "' 2>/dev/null"),
                            start + "/");
    }

    // Path and contents of every file of the checkout (its rule files among them).
    const std::vector<std::pair<std::string, std::string>> kTree = {
        {".gitignore", "build/\n*.log\n!keep.log\n/anchored.txt\ncache/\n!cache/keep.c\n"
                       "docs/**/gen-*\n# quokka\n\\#hash.c\ntrailing.c   \n"},
        {".ignore", "*.secret\n"},
        {".git/info/exclude", "by-info.c\n"},
        {"top.c", "a quokka\nnone\nquokka quokka\n"},
        {"keep.log", "quokka kept again\n"},
        {"other.log", "quokka\n"},
        {"anchored.txt", "quokka\n"},
        {"#hash.c", "quokka\n"},
        {"trailing.c", "quokka\n"},
        {"x.secret", "quokka\n"},
        {"x.glob", "quokka\n"},
        {"by-info.c", "quokka\n"},
        {".hidden.c", "quokka\n"},
        {".hiddendir/in-hidden.c", "quokka\n"},
        {".hiddendir/.deeper.c", "quokka\n"},
        {"build/out.c", "quokka\n"},
        {"build/deep/dep.d", "quokka\n"},
        {"cache/keep.c", "quokka\n"},
        {"docs/a/gen-x.c", "quokka\n"},
        {"docs/a/real.c", "one\nquokka\n"},
        {"sub/anchored.txt", "quokka\n"},
        {"sub/.gitignore", "*.tmp\n!important.tmp\n"},
        {"sub/a.tmp", "quokka\n"},
        {"sub/important.tmp", "quokka\n"},
        {"sub/other.log", "quokka\n"},
        {"nested/.gitignore", "*.c\n"},
        {"nested/n.c", "quokka\n"},
        {"nested/n.log", "quokka\n"},
        {"nested/n.txt", "quokka\n"},
        {"bin/first.dat", std::string("quokka\0binary\n", 14)},
        // Its hits lie after a NUL on their line.
        {"bin/after-nul.o", std::string("\x7f"
                                        "ELF\0\0quokka\0quokka\n\0quokka",
                                        27)},
        // Hits in its first block, none in the block of the NUL or after it.
        {"bin/late.c", "quokka early\n" + repeat("filler line of no interest\n", 4000) +
                           std::string("\0\n", 2) + "quokka late\n"},
        {"text/utf16le.txt", utf16("one\r\nquokka\r\nthree\r\nquokka\r\n", false)},
        {"text/utf16be.txt", utf16("quokka\nsecond\nquokka\n", true)},
        {"text/crlf.txt", "quokka\r\nnone\r\nquokka\r\n"},
        {".git/quokka-in-git.txt", "quokka\n"},
        {".git/sub/.hidden-in-git.txt", "quokka\n"},
    };

    TempTree tree_;
    std::optional<ScopedEnv> home_;
    std::optional<ScopedEnv> xdg_;
};

TEST_F(CheckoutFilterTest, SkippingGivesTheRowsOfRipgrepsDefaultFilters)
{
    const std::string repo = tree_.path("repo");
    const HitLines rg = Rg(repo, "");
    ASSERT_FALSE(rg.empty()) << "rg gave nothing";
    // What the tree is built to show, so that a change in rg's defaults shows up here first.
    const HitLines expected = {
        "bin/late.c:1",
        "docs/a/real.c:2",
        "keep.log:1",
        "nested/n.log:1",
        "nested/n.txt:1",
        "sub/anchored.txt:1",
        "sub/important.tmp:1",
        "text/crlf.txt:1",
        "text/crlf.txt:3",
        "text/utf16be.txt:1",
        "text/utf16be.txt:3",
        "text/utf16le.txt:2",
        "text/utf16le.txt:4",
        "top.c:1",
        "top.c:3",
        "top.c:3",
    };
    EXPECT_EQ(rg, expected);
    for (int workers : {0, 3}) {
        const Outcome ours = Search(repo, true, workers);
        EXPECT_EQ(our_hit_lines(ours.rows, repo + "/"), rg) << workers << " workers";
        // Left out at the root: .git, .gitignore, .ignore, .hidden.c, .hiddendir, build,
        // cache, other.log, anchored.txt, #hash.c, trailing.c, x.secret, x.glob, by-info.c and
        // the binary bin/first.dat and bin/after-nul.o; in sub: .gitignore, a.tmp, other.log;
        // docs/a/gen-x.c; in nested: .git, .gitignore, n.c.
        EXPECT_EQ(ours.skipped, 23) << workers << " workers";
        // top.c, keep.log, late.c, real.c, two in sub, two in nested, the three text files.
        EXPECT_EQ(ours.files_searched, 11) << workers << " workers";
    }
}

TEST_F(CheckoutFilterTest, TheExtensionListAppliesOnTop)
{
    const std::string repo = tree_.path("repo");
    HitLines expected;
    for (const std::string& line : Rg(repo, "")) {
        if (line.substr(0, line.rfind(':')).ends_with(".c"))
            expected.push_back(line);
    }
    const Outcome ours = Search(repo, true, 2, ExtensionFilter(true, "c"));
    EXPECT_EQ(our_hit_lines(ours.rows, repo + "/"), expected);
}

TEST_F(CheckoutFilterTest, WithoutSkippingEveryFileIsSearchedAsText)
{
    const std::string repo = tree_.path("repo");
    // Every file, hidden, ignored and binary ones too, a NUL a byte like any other; a file with a
    // UTF-16 byte-order mark decoded, as when skipping.
    const HitLines rg = Rg(repo, "-uu -a");
    ASSERT_FALSE(rg.empty()) << "rg gave nothing";
    const Outcome ours = Search(repo, false, 3);
    EXPECT_EQ(our_hit_lines(ours.rows, repo + "/"), rg);
    EXPECT_EQ(ours.skipped, 0);
}

TEST_F(CheckoutFilterTest, AStartFolderThatIsHiddenOrInsideGitIsSearched)
{
    // Below them, hidden entries are still left out: .git/sub holds only one.
    const std::vector<std::pair<std::string, HitLines>> cases = {
        {".hiddendir", {"in-hidden.c:1"}},
        {".git", {"quokka-in-git.txt:1"}},
        {".git/sub", {}},
    };
    for (const auto& [start, expected] : cases) {
        const std::string folder = tree_.path("repo/" + start);
        const HitLines rg = Rg(folder, "");
        EXPECT_EQ(rg, expected) << start;
        EXPECT_EQ(our_hit_lines(Search(folder, true, 2).rows, folder + "/"), rg) << start;
    }
}

}  // namespace
