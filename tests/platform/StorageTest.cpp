// The storage kit over a scratch tree: links with and without traversal, lexical paths, directory
// listing, and paths longer than PATH_MAX.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/storage/BDirectory.h"
#include "platform/storage/BEntry.h"
#include "platform/storage/BNode.h"
#include "platform/storage/BPath.h"
#include "platform/storage/entry_ref.h"

namespace {

// Deletes everything under the directory open as `dir_fd`, through descriptors, so that trees
// deeper than PATH_MAX go too.
void RemoveContents(int dir_fd)
{
    // closedir() also closes the descriptor that fdopendir() was given, so the stream gets a
    // duplicate and dir_fd stays usable for the fstatat() and unlinkat() calls below.
    DIR* dir = fdopendir(dup(dir_fd));
    if (dir == nullptr)
        return;
    // The names are collected and the stream closed before anything is deleted: readdir() never
    // runs over a directory that is changing, and each level of recursion holds one descriptor
    // open instead of two.
    std::vector<std::string> names;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : names) {
        struct stat st;
        // Without AT_SYMLINK_NOFOLLOW a link to a directory would count as a directory and be
        // descended into; this way the link itself is unlinked and its target is left to its own
        // turn.
        if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            const int child = openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY);
            if (child >= 0) {
                RemoveContents(child);
                close(child);
            }
            // AT_REMOVEDIR works only on an empty directory, so this has to come after the
            // recursive call.
            unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR);
        } else {
            unlinkat(dir_fd, name.c_str(), 0);
        }
    }
}

// Gives each test a fresh scratch tree: "dir" holding two files, an empty folder and three links.
// The listing test counts these entries and names them, so a change to SetUp() has to be carried
// over there.
class StorageTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // mkdtemp() writes the generated name over the X's, so this must be a writable array, and
        // root_ can be set only after the call.
        char pattern[] = "/tmp/trovex-storage-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        MakeDir("dir");
        MakeFile("dir/file.txt");
        MakeFile("dir/other.c");
        MakeDir("dir/sub");
        // Link targets are relative to the folder the link lies in: "file.txt" leads to
        // dir/file.txt, not to a file beside "dir". "missing" is never created, which makes
        // "broken" dangle.
        ASSERT_EQ(symlink("file.txt", Abs("dir/link-to-file").c_str()), 0);
        ASSERT_EQ(symlink("sub", Abs("dir/link-to-dir").c_str()), 0);
        ASSERT_EQ(symlink("missing", Abs("dir/broken").c_str()), 0);
    }

    void TearDown() override
    {
        const int fd = open(root_.c_str(), O_RDONLY | O_DIRECTORY);
        // GoogleTest calls TearDown() even when SetUp() failed. If mkdtemp() failed, root_ is
        // empty, open() fails and nothing is deleted.
        if (fd >= 0) {
            RemoveContents(fd);
            close(fd);
        }
        rmdir(root_.c_str());
    }

    std::string Abs(const std::string& rel) const { return root_ + "/" + rel; }
    // ASSERT_* returns only from the function it stands in: after a failure here the caller
    // carries on, with the failure recorded.
    void MakeDir(const std::string& rel) { ASSERT_EQ(mkdir(Abs(rel).c_str(), 0755), 0); }
    void MakeFile(const std::string& rel)
    {
        const int fd = open(Abs(rel).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }

    std::string root_;
};

// Restores the current directory when a test changes it.
class CwdGuard {
  public:
    // Holds the directory by descriptor rather than by path, so going back needs no lookup by
    // name. Create the guard before calling chdir().
    CwdGuard() : fd_(open(".", O_RDONLY | O_DIRECTORY)) {}
    ~CwdGuard()
    {
        if (fd_ >= 0) {
            (void)fchdir(fd_);
            close(fd_);
        }
    }

  private:
    // Negative when the directory could not be opened; the destructor then does nothing.
    int fd_;
};

TEST_F(StorageTest, EntryKindsWithAndWithoutTraversal)
{
    struct Case {
        const char* name;
        bool traverse;
        status_t status;
        bool is_file, is_dir, is_link;
        const char* path;  // relative to the scratch root; null: the entry's own path
    };
    // "broken" shows the difference best: untraversed, the entry is the link, which exists;
    // traversed, it would be the target, which does not, so setting it up fails.
    const Case cases[] = {
        {"file.txt", false, B_OK, true, false, false, nullptr},
        {"sub", false, B_OK, false, true, false, nullptr},
        {"link-to-file", false, B_OK, false, false, true, nullptr},
        {"link-to-file", true, B_OK, true, false, false, "dir/file.txt"},
        {"link-to-dir", false, B_OK, false, false, true, nullptr},
        {"link-to-dir", true, B_OK, false, true, false, "dir/sub"},
        {"broken", false, B_OK, false, false, true, nullptr},
        {"broken", true, B_ENTRY_NOT_FOUND, false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.traverse ? " traversed" : ""));
        const std::string path = Abs(std::string("dir/") + c.name);
        BEntry entry(path.c_str(), c.traverse);
        ASSERT_EQ(entry.InitCheck(), c.status);
        // Checked before the skip below on purpose: an entry whose setup failed must answer false
        // to all three questions.
        EXPECT_EQ(entry.IsFile(), c.is_file);
        EXPECT_EQ(entry.IsDirectory(), c.is_dir);
        EXPECT_EQ(entry.IsSymLink(), c.is_link);
        if (c.status != B_OK)
            continue;
        EXPECT_TRUE(entry.Exists());
        BPath got;
        ASSERT_EQ(entry.GetPath(&got), B_OK);
        // The expected path begins with root_ exactly as it was created, so traversal may replace
        // the link by its target but must not respell the folders above it.
        EXPECT_STREQ(got.Path(), c.path ? Abs(c.path).c_str() : path.c_str());
    }
}

// A node takes no traverse flag: a link always answers for its target, and a dangling link gives
// the same status as a name that does not exist.
TEST_F(StorageTest, NodeFollowsLinks)
{
    EXPECT_EQ(BNode(Abs("dir/link-to-dir").c_str()).InitCheck(), B_OK);
    EXPECT_TRUE(BNode(Abs("dir/link-to-dir").c_str()).IsDirectory());
    EXPECT_TRUE(BNode(Abs("dir/link-to-file").c_str()).IsFile());
    EXPECT_EQ(BNode(Abs("dir/broken").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(BNode(Abs("nowhere").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(BNode("").InitCheck(), B_BAD_VALUE);
    EXPECT_EQ(BNode(static_cast<const char*>(nullptr)).InitCheck(), B_BAD_VALUE);
}

TEST_F(StorageTest, MissingEntryAndMissingParent)
{
    // An entry names a place in a folder, so a missing last component is valid as long as its
    // parent exists; only Exists() tells the two apart.
    BEntry missing(Abs("dir/not-yet").c_str());
    EXPECT_EQ(missing.InitCheck(), B_OK);
    EXPECT_FALSE(missing.Exists());
    EXPECT_FALSE(missing.IsFile());
    EXPECT_EQ(missing.Name(), "not-yet");

    EXPECT_EQ(BEntry(Abs("no-dir/x").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
    // A parent that is a regular file is reported just like a missing parent.
    EXPECT_EQ(BEntry(Abs("dir/file.txt/x").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(BEntry("").InitCheck(), B_BAD_VALUE);
    // The constructor also takes an entry_ref pointer, so a bare nullptr would be ambiguous; the
    // cast selects the path version.
    EXPECT_EQ(BEntry(static_cast<const char*>(nullptr)).InitCheck(), B_BAD_VALUE);
    EXPECT_EQ(BEntry().InitCheck(), B_NO_INIT);
}

TEST_F(StorageTest, EntryNameRefAndParent)
{
    BEntry entry(Abs("dir/other.c").c_str());
    char name[NAME_MAX + 1];
    ASSERT_EQ(entry.GetName(name), B_OK);
    EXPECT_STREQ(name, "other.c");

    entry_ref ref;
    ASSERT_EQ(entry.GetRef(&ref), B_OK);
    EXPECT_EQ(ref.directory, Abs("dir"));
    EXPECT_EQ(ref.name, "other.c");
    EXPECT_EQ(ref.FullPath(), Abs("dir/other.c"));
    EXPECT_STREQ(BPath(&ref).Path(), Abs("dir/other.c").c_str());
    BEntry again(&ref);
    EXPECT_TRUE(again.IsFile());

    BEntry parent;
    ASSERT_EQ(entry.GetParent(&parent), B_OK);
    EXPECT_EQ(parent.Name(), "dir");
    BEntry root("/");
    EXPECT_EQ(root.GetParent(&parent), B_ENTRY_NOT_FOUND);
    EXPECT_TRUE(root.IsDirectory());

    EXPECT_EQ(ref.set_name("a/b"), B_BAD_VALUE);
    EXPECT_EQ(entry_ref().FullPath(), "");
    // The root folder already ends in a slash, so joining must not add a second one.
    EXPECT_EQ(entry_ref("/", "etc").FullPath(), "/etc");
}

TEST(PathTest, LexicalNormalisation)
{
    // Only whole components "." and ".." are special, so "..x" stays. In "/a/b/../c/./d//", ".."
    // drops b, "." and the empty components vanish, and a, c and d remain. At the root ".." has
    // nothing to drop.
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/"},
        {"/usr/./lib", "/usr/lib"},
        {"/usr//lib/", "/usr/lib"},
        {"/usr/lib/..", "/usr"},
        {"/usr/lib/../../..", "/"},
        {"/..", "/"},
        {"/a/b/../c/./d//", "/a/c/d"},
        {"/.hidden/..x", "/.hidden/..x"},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        BPath path(in);
        ASSERT_EQ(path.InitCheck(), B_OK);
        EXPECT_STREQ(path.Path(), out);
    }
    BPath joined("/usr/lib", "..");
    EXPECT_STREQ(joined.Path(), "/usr");
    BPath leafed("/usr", "lib");
    EXPECT_STREQ(leafed.Leaf(), "lib");
    // The root has an empty leaf, whereas a path that was never set or failed to set has a null
    // one.
    EXPECT_STREQ(BPath("/").Leaf(), "");
}

TEST(PathTest, BadValuesLeaveItEmpty)
{
    BPath path("/usr");
    // A failed SetTo() also discards the earlier value: "/usr" is gone afterwards, and Path() and
    // Leaf() return null.
    EXPECT_EQ(path.SetTo(static_cast<const char*>(nullptr)), B_BAD_VALUE);
    EXPECT_EQ(path.Path(), nullptr);
    EXPECT_EQ(path.Leaf(), nullptr);
    EXPECT_EQ(path.SetTo(""), B_BAD_VALUE);
    EXPECT_EQ(path.SetTo("/usr", "a/b"), B_BAD_VALUE);
    EXPECT_EQ(path.InitCheck(), B_BAD_VALUE);
    EXPECT_EQ(BPath().InitCheck(), B_NO_INIT);
    EXPECT_EQ(BPath().Path(), nullptr);
    EXPECT_TRUE(BPath() == static_cast<const char*>(nullptr));
    BPath parent;
    EXPECT_EQ(BPath("/").GetParent(&parent), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(BPath("/usr/lib").GetParent(&parent), B_OK);
    EXPECT_TRUE(parent == "/usr");
    EXPECT_EQ(parent.Append("share"), B_OK);
    EXPECT_TRUE(parent == BPath("/usr/share"));
}

TEST_F(StorageTest, RelativePathsAreMadeAbsolute)
{
    // Declared before chdir() so that it remembers the old directory. It restores it even when an
    // ASSERT leaves the test early, and before TearDown() deletes the tree.
    CwdGuard guard;
    ASSERT_EQ(chdir(Abs("dir").c_str()), 0);
    // The scratch root may itself lie under a link (/tmp often does), so compare with the
    // current directory as the system spells it.
    char* cwd = getcwd(nullptr, 0);
    ASSERT_NE(cwd, nullptr);
    const std::string here = cwd;
    free(cwd);

    EXPECT_STREQ(BPath("file.txt").Path(), (here + "/file.txt").c_str());
    EXPECT_STREQ(BPath(".").Path(), here.c_str());
    EXPECT_STREQ(BPath("sub/..//./other.c").Path(), (here + "/other.c").c_str());
    EXPECT_STREQ(BPath("..").Path(), here.substr(0, here.rfind('/')).c_str());
    EXPECT_TRUE(BEntry("file.txt").IsFile());
    EXPECT_EQ(BDirectory(".").InitCheck(), B_OK);
}

TEST_F(StorageTest, NormalizeResolvesLinks)
{
    // The expected value comes from realpath() because resolving covers every component, including
    // a scratch root that lies under a link.
    char* real = realpath(Abs("dir/sub").c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string sub = real;
    free(real);
    EXPECT_STREQ(BPath(Abs("dir/link-to-dir").c_str(), nullptr, true).Path(), sub.c_str());
    // The leaf need not exist: the folder is resolved and the new name is put after it. A missing
    // folder, as in the last check, is an error.
    EXPECT_STREQ(BPath(Abs("dir/link-to-dir").c_str(), "new-file", true).Path(),
                 (sub + "/new-file").c_str());
    EXPECT_EQ(BPath(Abs("no-dir/x").c_str(), nullptr, true).InitCheck(), B_ENTRY_NOT_FOUND);
}

TEST_F(StorageTest, DirectoryListsEachEntryOnce)
{
    BDirectory dir(Abs("dir").c_str());
    ASSERT_EQ(dir.InitCheck(), B_OK);
    EXPECT_STREQ(dir.DirectoryPath(), Abs("dir").c_str());
    EXPECT_EQ(dir.CountEntries(), 6);

    for (bool traverse : {false, true}) {
        SCOPED_TRACE(traverse ? "traversed" : "as links");
        // CountEntries() and the previous round have both used this object, so each round starts
        // again from the first entry.
        ASSERT_EQ(dir.Rewind(), B_OK);
        // A multiset, because traversal yields "file.txt" and "sub" twice, once for the entry and
        // once for the link to it; a set would hide a lost or repeated entry.
        std::multiset<std::string> names;
        int links = 0;
        BEntry entry;
        while (dir.GetNextEntry(&entry, traverse) == B_OK) {
            names.insert(entry.Name());
            links += entry.IsSymLink();
        }
        EXPECT_EQ(dir.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);
        // Traversed, the links stand for their targets, except the broken one.
        const std::multiset<std::string> expected =
            traverse ? std::multiset<std::string>{"file.txt", "file.txt", "other.c",
                                                  "sub",      "sub",      "broken"}
                     : std::multiset<std::string>{"file.txt",     "other.c",     "sub",
                                                  "link-to-file", "link-to-dir", "broken"};
        EXPECT_EQ(names, expected);
        // Traversed, only "broken" still counts as a link: with no target to stand for, it is
        // listed as itself.
        EXPECT_EQ(links, traverse ? 1 : 3);
    }
}

TEST_F(StorageTest, DirectoryRefusesWhatIsNotADirectory)
{
    EXPECT_EQ(BDirectory(Abs("dir/file.txt").c_str()).InitCheck(), B_NOT_A_DIRECTORY);
    EXPECT_EQ(BDirectory(Abs("dir/nowhere").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(BDirectory(Abs("dir/broken").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(BDirectory("").InitCheck(), B_BAD_VALUE);
    EXPECT_EQ(BDirectory(static_cast<const char*>(nullptr)).InitCheck(), B_BAD_VALUE);
    BDirectory via_link(Abs("dir/link-to-dir").c_str());
    EXPECT_EQ(via_link.InitCheck(), B_OK);
    // The link leads to "sub", which is empty, so zero also shows that "." and ".." are not
    // counted.
    EXPECT_EQ(via_link.CountEntries(), 0);
    BEntry entry;
    EXPECT_EQ(BDirectory().GetNextEntry(&entry), B_NO_INIT);
}

TEST_F(StorageTest, PathsLongerThanPathMax)
{
    // Build the tree with descriptors: the kernel refuses such paths whole.
    const std::string component(200, 'd');
    int fd = open(root_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    std::string deep = root_;
    // Each round adds 201 bytes, a slash and 200 letters. With a PATH_MAX of 4096 and the 26 bytes
    // of root_, the loop stops after 41 rounds at 8267 bytes.
    while (deep.size() < 2 * PATH_MAX) {
        ASSERT_EQ(mkdirat(fd, component.c_str(), 0755), 0);
        const int next = openat(fd, component.c_str(), O_RDONLY | O_DIRECTORY);
        // The parent is closed before the check, so a failed openat() leaves no descriptor open.
        close(fd);
        ASSERT_GE(next, 0);
        fd = next;
        deep += "/" + component;
    }
    const int file = openat(fd, "leaf.txt", O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(file, 0);
    close(file);
    ASSERT_EQ(symlinkat("leaf.txt", fd, "leaf-link"), 0);
    close(fd);

    BDirectory dir(deep.c_str());
    ASSERT_EQ(dir.InitCheck(), B_OK);
    std::set<std::string> names;
    BEntry entry;
    // Traversed, the file and the link to it both come out as "leaf.txt"; the body checks each
    // one, and the set then holds a single name.
    while (dir.GetNextEntry(&entry, true) == B_OK) {
        EXPECT_TRUE(entry.IsFile());
        BPath path;
        ASSERT_EQ(entry.GetPath(&path), B_OK);
        EXPECT_EQ(std::string(path.Path()), deep + "/leaf.txt");
        names.insert(entry.Name());
    }
    EXPECT_EQ(names, std::set<std::string>{"leaf.txt"});

    EXPECT_TRUE(BNode((deep + "/leaf.txt").c_str()).IsFile());
    EXPECT_TRUE(BEntry((deep + "/leaf-link").c_str()).IsSymLink());
    EXPECT_TRUE(BEntry((deep + "/..").c_str()).IsDirectory());
    BPath resolved(deep.c_str(), "leaf-link", true);
    ASSERT_EQ(resolved.InitCheck(), B_OK);
    EXPECT_STREQ(resolved.Leaf(), "leaf.txt");
    // The resolved path must itself exceed the limit, which rules out a result cut to a PATH_MAX
    // buffer.
    EXPECT_GT(strlen(resolved.Path()), static_cast<size_t>(PATH_MAX));
}

}  // namespace
