// The options kept between runs: their stored form, and the file that holds them.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "options/OptionsStore.h"
#include "options/RememberedOptions.h"
#include "tests/support/TempTree.h"

namespace {

// Checks the text form of the remembered options and the file that carries it. Format and Parse
// are run as a pair and must give back equal options, while damaged text must give no options and
// a reason. The store tests then save and load through real files in a temporary tree and capture
// stderr, where failures are reported. The two helpers serve these checks: one compares options
// field by field, so a new field has to be added there to be covered, and the other reads a file's
// raw bytes.
bool same_options(const RememberedOptions& a, const RememberedOptions& b)
{
    return a.search_text == b.search_text && a.folders == b.folders &&
           a.subdirectories == b.subdirectories && a.ignore_case == b.ignore_case &&
           a.regex == b.regex && a.whole_word == b.whole_word &&
           a.skip_filtered == b.skip_filtered && a.limit_scope == b.limit_scope;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so a comparison with expected content then fails.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(RememberedOptionsTest, EveryValueComesBackByteForByte)
{
    RememberedOptions odd;
    // The value holds a backslash followed by the letter n as well as a real line break. The
    // stored form has to keep the two apart, or one would come back as the other.
    odd.search_text = "a\\nb \\ tab\there\r\nnext";
    // Seven folders are the most the parser takes; the refused cases below include one with eight.
    // The names hold line breaks, backslashes, a leading space and bytes that are not valid UTF-8,
    // since a path may contain them.
    odd.folders = {"/with\nnewline", "/back\\slash\\", "/not utf-8 \xFF\xC3", " /lead space", "/x",
                   "/ends in \\n",   "/seven"};
    odd.subdirectories = false;
    odd.ignore_case = false;
    odd.regex = true;
    odd.whole_word = true;
    odd.skip_filtered = false;
    odd.limit_scope = true;
    const RememberedOptions cases[] = {RememberedOptions{}, odd};
    for (const RememberedOptions& options : cases) {
        // The text has a header, a search line, one line for each folder and six lines for the
        // boxes. For the odd options that is 2 + 7 + 6 = 15 lines, although the values themselves
        // contain line breaks.
        const std::string text = FormatRememberedOptions(options);
        std::string problem;
        const std::optional<RememberedOptions> back = ParseRememberedOptions(text, &problem);
        ASSERT_TRUE(back.has_value()) << problem << "\n" << text;
        EXPECT_TRUE(same_options(*back, options)) << text;
        // One value a line, whatever the values hold.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
                  static_cast<long>(2 + options.folders.size() + 6));
    }
}

TEST(RememberedOptionsTest, ADamagedTextIsRefusedWholeAndUnknownKeysAreSkipped)
{
    const std::string header = "trovex-options 1\n";
    struct Case {
        const char* what;
        std::string text;
    };
    // Apart from the first three, the cases start with a good header, so the refusal comes from
    // the line after it. The cut-short case lacks just the final line break, which is how a partly
    // written file is noticed.
    const Case refused[] = {
        {"empty", ""},
        {"another version", "trovex-options 2\nsearch x\n"},
        {"no header", "search x\n"},
        {"a last line cut short", header + "search x"},
        {"a line without a value", header + "search\n"},
        {"a line without a key", header + " x\n"},
        {"a bad escape", header + "search a\\tb\n"},
        {"a lone backslash at the end", header + "search a\\\n"},
        {"a box that is not 0 or 1", header + "regex yes\n"},
        {"eight folders", header + "folder 1\nfolder 2\nfolder 3\nfolder 4\nfolder 5\n"
                                   "folder 6\nfolder 7\nfolder 8\n"},
    };
    for (const Case& c : refused) {
        std::string problem;
        EXPECT_FALSE(ParseRememberedOptions(c.text, &problem).has_value()) << c.what;
        // A refusal has to give a reason as well, since the caller has nothing else to report.
        EXPECT_FALSE(problem.empty()) << c.what;
    }

    // The unknown key comes first, so the values after it show that parsing went on. The null
    // pointer shows that a caller may leave out the reason.
    const std::optional<RememberedOptions> later =
        ParseRememberedOptions(header + "colour peach\nsearch kept\nregex 1\n", nullptr);
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(later->search_text, "kept");
    EXPECT_TRUE(later->regex);
    EXPECT_TRUE(later->subdirectories) << "a value not stored keeps its default";
    EXPECT_TRUE(later->folders.empty());
}

TEST(OptionsStoreTest, LivesUnderTheConfigFolderTheEnvironmentNames)
{
    using trovex::ignore::UserDirs;
    // The first member is the home folder and the second the config folder. An absolute config
    // folder wins, otherwise .config under home is used, and with neither the result is an empty
    // path.
    EXPECT_EQ(OptionsStorePath(UserDirs{"/home/u", "/cfg"}), "/cfg/trovex/options");
    EXPECT_EQ(OptionsStorePath(UserDirs{"/home/u", ""}), "/home/u/.config/trovex/options");
    EXPECT_EQ(OptionsStorePath(UserDirs{"/home/u", "relative/cfg"}),
              "/home/u/.config/trovex/options")
        << "a relative XDG_CONFIG_HOME is not used";
    EXPECT_EQ(OptionsStorePath(UserDirs{"", ""}), "");
}

TEST(OptionsStoreTest, SavesAtomicallyAndLoadsWhatItSaved)
{
    TempTree tree;
    const std::string path = tree.path("cfg/trovex/options");
    EXPECT_FALSE(LoadRememberedOptions(path).has_value()) << "no file yet";

    RememberedOptions options;
    options.search_text = "needle";
    options.folders = {"/a", "/b"};
    options.regex = true;
    // The capture spans both saves and the load, so success at these steps also has to be silent.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(SaveRememberedOptions(path, options)) << "its folders are made first";
    options.folders.push_back("/c");
    ASSERT_TRUE(SaveRememberedOptions(path, options)) << "and an old file is replaced";
    const std::optional<RememberedOptions> back = LoadRememberedOptions(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(same_options(*back, options));
    // The file holds exactly the formatted text, with nothing left over from the first, shorter
    // save.
    EXPECT_EQ(read_file(path), FormatRememberedOptions(options));
    // Nothing but the file is left in its folder: the temporary file was renamed over it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tree.path("cfg/trovex")))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"options"});
}

TEST(OptionsStoreTest, ADamagedOrUnreadableFileIsIgnoredWithANote)
{
    TempTree tree;
    struct Case {
        const char* what;
        std::string path;
        std::string expected_note;
    };
    const std::string damaged = tree.file("damaged", "trovex-options 1\nregex maybe\n");
    // The length is given because the bytes include zeros, at which a plain C string would end.
    // The literal is split after the first byte because the E that follows is a hex digit and
    // would be read as part of the escape.
    const std::string binary = tree.file("binary", std::string("\x7F"
                                                               "ELF\0\0\x01",
                                                               7));
    const std::string folder = tree.dir("a-folder");
    // 2 << 20 is 2,097,152, so the file is a little over 2 MiB. Its header is valid, so it is the
    // size that gets it refused.
    const std::string huge = tree.file("huge", "trovex-options 1\n" + std::string(2 << 20, 'x'));
    const Case cases[] = {
        {"damaged", damaged, "damaged"},
        {"not ours", binary, "damaged"},
        {"a folder", folder, "Is a directory"},
        {"too large to be ours", huge, "too large"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadRememberedOptions(c.path).has_value()) << c.what;
        const std::string note = testing::internal::GetCapturedStderr();
        // The note has to name the file as well as the cause, so that a user can find it.
        EXPECT_NE(note.find(c.path), std::string::npos) << c.what << ": " << note;
        EXPECT_NE(note.find(c.expected_note), std::string::npos) << c.what << ": " << note;
    }

    if (geteuid() != 0) {  // root reads any file
        // The content is valid, so the missing permission is the one reason left for the load to
        // fail.
        const std::string locked = tree.file("locked", FormatRememberedOptions({}));
        chmod(locked.c_str(), 0);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadRememberedOptions(locked).has_value());
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Permission denied"),
                  std::string::npos);
    }
}

TEST(OptionsStoreTest, AFailedSaveSaysSoAndLeavesTheOldFile)
{
    TempTree tree;
    // A plain file stands where a folder is needed, so the folders for the path cannot be made and
    // the save fails before there is a file to rename.
    const std::string blocker = tree.file("not-a-folder", "x");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveRememberedOptions(blocker + "/trovex/options", RememberedOptions{}));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot store"), std::string::npos);

    // A folder where the file should be: the rename fails, the folder and its content stay and
    // no temporary file is left behind.
    const std::string path = tree.dir("cfg/options");
    // The file inside gives the test something to lose: its content is read back after the failed
    // save.
    tree.file("cfg/options/kept", "k");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveRememberedOptions(path, RememberedOptions{}));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot store"), std::string::npos);
    EXPECT_EQ(read_file(tree.path("cfg/options/kept")), "k");
    // One entry is the options folder itself; a leftover temporary file beside it would make the
    // count two.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(tree.path("cfg")))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

}  // namespace
