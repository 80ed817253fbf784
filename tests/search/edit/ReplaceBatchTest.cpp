// The written tree against perl -pi on the files rg lists, on a tree of every line end and
// encoding the replace must keep.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "EditFixture.h"
#include "search/edit/ReplaceJournal.h"
#include "search/edit/Replacement.h"
#include "search/match/LiteralMatcher.h"
#include "search/match/RegexMatcher.h"

namespace {

using namespace edit_test;
using trovex::edit::ReplaceBatch;
using trovex::edit::ReplaceJournal;
using trovex::edit::Replacement;

// The lines tell the cases apart. With "foo", whole word and case kept, the first line has one
// hit, its last word: "foo_12" and "foobar" go on with word characters, "xfoo" starts with one,
// and "Foo" and "FOO" differ in case.
const char* const kLines[] = {
    "foo_12 Foo FOO foobar xfoo foo",
    "  int foo = foo_7(foo);  // fOo",
    "no hit here",
    "xfoo_3 foo_99foo",
};

std::string Joined(const char* end, bool final_end = true)
{
    std::string text;
    for (size_t i = 0; i < std::size(kLines); ++i) {
        text += kLines[i];
        if (i + 1 < std::size(kLines) || final_end) {
            text += end;
        }
    }
    return text;
}

// iconv writes no byte order mark when the target names its byte order, so the mark is put in
// front by hand.
std::string Utf16(const std::string& utf8, bool big_endian)
{
    const std::string tmp = "/tmp/trovex-edit-utf16-" + std::to_string(getpid());
    WriteFile(tmp, utf8);
    const std::string out =
        Shell(std::string("iconv -f UTF-8 -t ") + (big_endian ? "UTF-16BE " : "UTF-16LE ") + tmp);
    unlink(tmp.c_str());
    return (big_endian ? std::string("\xFE\xFF") : std::string("\xFF\xFE")) + out;
}

// The tree: name -> bytes; UTF-16 files hold their UTF-8 text in the perl tree.
std::map<std::string, std::string> TreeFiles(bool for_perl)
{
    // The added line needs more than one byte per character in UTF-8, and its emoji takes two
    // UTF-16 units, so hit columns differ between the encodings. It ends in CRLF after lines
    // ending in LF.
    const std::string wide = Joined("\n") + "caf\xC3\xA9 \xF0\x9F\x98\x80 foo\r\n";
    // binary.bin gives its length, 16, because a plain C string would end at the NUL that is its
    // last byte.
    return {
        {"lf.txt", Joined("\n")},
        {"crlf.txt", Joined("\r\n")},
        {"cr.txt", Joined("\r")},
        {"mixed.txt",
         std::string(kLines[0]) + "\r\n" + kLines[1] + "\n" + kLines[3] + "\r" + kLines[0]},
        {"nofinal.txt", Joined("\n", false)},
        {"bom.txt", "\xEF\xBB\xBF" + Joined("\n")},
        {"bytes.txt", "\xE9\xFF foo \xC3\n\x80" + Joined("\n") + "\xFE"},
        {"utf16le.txt", for_perl ? wide : Utf16(wide, false)},
        {"utf16be.txt", for_perl ? wide : Utf16(wide, true)},
        {"binary.bin", std::string("foo_1 foo xfoo\n\0", 16)},
        {"none.txt", "nothing to see\n"},
        {"sub/deep.c", Joined("\n")},
    };
}

void MakeTree(const std::string& root, bool for_perl)
{
    // WriteFile creates files but no folders, so "sub" must exist before sub/deep.c is written.
    mkdir((root + "/sub").c_str(), 0755);
    for (const auto& [name, bytes] : TreeFiles(for_perl)) {
        WriteFile(root + "/" + name, bytes);
    }
}

struct PerlCase {
    const char* name;
    bool regex;
    bool ignore_case;
    bool whole_word;
    const char* pattern;
    const char* replacement;
    // Goes into the shell command unquoted, so that "-F -i" splits into two flags.
    const char* rg_flags;
    const char* perl;  // the substitution perl runs, with $ENV{R} for a literal replacement
};

// Each row states one replace three times: for our matcher, for rg and for perl, and the three
// must agree. In "captures", foo_12 gives "12-foo"; in "regex_word_case", Foo gives "<oo$>", as
// `$$` stands for one dollar sign. The literal "b$1r" must come out unexpanded, so perl takes it
// from the environment, where its `$1` is plain text.
const PerlCase kCases[] = {
    {"literal", false, false, false, "foo", "b$1r", "-F", "s/\\Qfoo\\E/$ENV{R}/g"},
    {"ignore_case", false, true, false, "foo", "Q", "-F -i", "s/\\Qfoo\\E/$ENV{R}/gi"},
    {"captures", true, false, false, "(f\\w+)_(\\d+)", "$2-${1}", "-P", "s/(f\\w+)_(\\d+)/$2-$1/g"},
    {"whole_word", false, false, true, "foo", "baz", "-F -w",
     "s/(?<!\\w)(?:\\Qfoo\\E)(?!\\w)/baz/g"},
    {"regex_word_case", true, true, true, "f(o+)", "<$1$$>", "-P -i -w",
     "s/(?<!\\w)(?:f(o+))(?!\\w)/<$1\\$>/gi"},
    {"lookbehind", true, false, false, "(?<=x)foo", "[$0]", "-P", "s/(?<=x)foo/[$&]/g"},
};

std::unique_ptr<trovex::match::Matcher> MatcherFor(const PerlCase& c,
                                                   std::unique_ptr<Replacement>* replacement)
{
    if (!c.regex) {
        *replacement = Replacement::Literal(c.replacement);
        return std::make_unique<trovex::match::LiteralMatcher>(c.pattern, c.ignore_case, 0,
                                                               c.whole_word);
    }
    // The regex is compiled first because ForRegex checks the references in the replacement
    // against its groups.
    auto regex =
        trovex::match::RegexMatcher::Compile(c.pattern, {c.ignore_case, c.whole_word}, nullptr);
    *replacement = Replacement::ForRegex(c.replacement, *regex, nullptr);
    return regex;
}

TEST(ReplaceBatchTest, WritesWhatPerlWritesAndKeepsEveryOtherByte)
{
    for (const PerlCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The journal gets a folder of its own, so neither the search nor the comparison of the
        // trees meets its files.
        ScratchFolder ours, perls, state;
        MakeTree(ours.path(), false);
        MakeTree(perls.path(), true);
        // Taken before the replace and keyed by the paths find prints, which are the same strings
        // as `ours / name` below.
        std::map<std::string, struct stat> before;
        for (const std::string& path : FilesBelow(ours.path())) {
            stat(path.c_str(), &before[path]);
        }

        std::unique_ptr<Replacement> replacement;
        const auto matcher = MatcherFor(c, &replacement);
        ASSERT_TRUE(matcher && replacement);
        ReplaceJournal journal(state.path());
        const auto outcome = ReplaceBatch(*replacement, &journal)
                                 .Run(SearchEdits(*matcher, FilesBelow(ours.path())), {});
        EXPECT_EQ(outcome.write_failed, 0u);
        EXPECT_EQ(outcome.changed_since, 0u);
        // Every pattern hits binary.bin, so it has an edit and is counted; none.txt has no hits,
        // gives no edit and is not counted.
        EXPECT_EQ(outcome.left_alone, 1u);  // binary.bin

        // Names travel NUL-terminated from rg to xargs, and -r keeps perl from running without
        // files. R is set for xargs and so inherited by perl.
        Shell("cd " + Quote(perls.path()) + " && rg -l -0 " + c.rg_flags + " -e " +
              Quote(c.pattern) + " | R=" + Quote(c.replacement) + " xargs -0 -r perl -pi -e " +
              Quote(c.perl));
        for (const auto& [name, original] : TreeFiles(false)) {
            SCOPED_TRACE(name);
            const std::string path = ours / name;
            const std::string written = ReadFile(path);
            if (name.starts_with("utf16")) {
                // The mark is compared apart, because iconv uses it below to find the byte order
                // and then drops it.
                EXPECT_EQ(written.substr(0, 2), original.substr(0, 2));
                EXPECT_EQ(Shell("iconv -f UTF-16 -t UTF-8 " + Quote(path)), ReadFile(perls / name));
            } else {
                EXPECT_EQ(written, ReadFile(perls / name));
            }
            struct stat now {};
            stat(path.c_str(), &now);
            if (written == original) {  // untouched: the very same file
                // A new file renamed over the old one would change the inode, and a rewrite in
                // place with equal bytes would change the time.
                EXPECT_EQ(now.st_ino, before[path].st_ino);
                EXPECT_EQ(now.st_mtim.tv_nsec, before[path].st_mtim.tv_nsec);
                EXPECT_EQ(now.st_mtim.tv_sec, before[path].st_mtim.tv_sec);
            } else {
                EXPECT_EQ(now.st_mode, before[path].st_mode);
            }
        }
        EXPECT_EQ(Shell("find " + Quote(ours.path()) + " -name '.trovex-*'"), "");
    }
}

}  // namespace
