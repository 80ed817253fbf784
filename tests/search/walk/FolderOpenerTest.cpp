// A thread's folder descriptors: each one it hands out is of the folder asked for, whether held,
// opened relative to a held folder above it, or by its full path, and a folder is told apart
// from one freed before it at the same address.
#include "search/walk/FolderOpener.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/walk/WalkFolder.h"
#include "tests/support/TempTree.h"

namespace {

using trovex::walk::FolderOpener;
using trovex::walk::WalkFolder;
using trovex::walk::WalkItem;

// `parent`'s listing as the walk would leave it: `names` its subfolders, in order.
void list_folders(WalkFolder* parent, const std::vector<std::string>& names)
{
    parent->count = names.size();
    parent->items.reset(new WalkItem[names.size()]);
    for (size_t i = 0; i < names.size(); ++i) {
        parent->items[i].parent = parent;
        parent->items[i].name_offset = static_cast<uint32_t>(parent->names.size());
        parent->items[i].is_folder = true;
        parent->names.append(names[i]).push_back('\0');
    }
}

void enter(WalkFolder* folder, WalkFolder* parent, size_t index, uint64_t serial)
{
    folder->parent = parent;
    folder->item = &parent->items[index];
    folder->serial = serial;
}

bool same_node(int fd, const std::string& path)
{
    struct stat by_fd, by_path;
    return fd >= 0 && fstat(fd, &by_fd) == 0 && stat(path.c_str(), &by_path) == 0 &&
           by_fd.st_ino == by_path.st_ino && by_fd.st_dev == by_path.st_dev;
}

TEST(FolderOpenerTest, HandsOutTheFolderAskedForHeldOrNot)
{
    TempTree tree;
    tree.dir("a/deep/er");
    tree.dir("b");
    WalkFolder root, a, b, deep, deeper;
    root.start_path = tree.root();
    root.serial = 1;
    list_folders(&root, {"a", "b"});
    enter(&a, &root, 0, 2);
    enter(&b, &root, 1, 3);
    list_folders(&a, {"deep"});
    enter(&deep, &a, 0, 4);
    list_folders(&deep, {"er"});
    enter(&deeper, &deep, 0, 5);

    // Two slots: every open evicts, and each is made from a different start (nothing held, the
    // start folder held, a parent held, a grandparent held).
    FolderOpener folders(2);
    const struct {
        const WalkFolder* folder;
        std::string path;
    } order[] = {{&deeper, "a/deep/er"},
                 {&root, ""},
                 {&b, "b"},
                 {&a, "a"},
                 {&deeper, "a/deep/er"},
                 {&deep, "a/deep"},
                 {&b, "b"},
                 {&root, ""},
                 {&deep, "a/deep"},
                 {&deeper, "a/deep/er"},
                 {&a, "a"},
                 {&deeper, "a/deep/er"}};
    for (const auto& step : order)
        EXPECT_TRUE(same_node(folders.Descriptor(*step.folder), tree.path(step.path))) << step.path;

    // A folder freed and another listed in its memory: the serial, not the address, counts.
    WalkFolder* reused = &b;
    reused->serial = 6;
    reused->item = &root.items[0];
    EXPECT_TRUE(same_node(folders.Descriptor(*reused), tree.path("a")));
}

TEST(FolderOpenerTest, KeepsWhatItIsGivenAndClosesAll)
{
    TempTree tree;
    tree.dir("gone");
    WalkFolder root;
    root.start_path = tree.path("gone");
    root.serial = 1;
    FolderOpener folders(1);
    const int fd = open(root.start_path.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    folders.Keep(root, fd);
    // Held: handed out as given, though its path no longer leads to it.
    ASSERT_EQ(rmdir(root.start_path.c_str()), 0);
    EXPECT_EQ(folders.Descriptor(root), fd);
    folders.CloseAll();
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(folders.Descriptor(root), -1);  // now opened by path, which is gone
}

}  // namespace
