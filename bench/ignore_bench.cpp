// The cost of the ignore rules on a real checkout. The tree is walked once as the search walks
// it (entries whose names begin with "." skipped, ignored folders not entered), making a node
// per folder; then Ignored is timed alone over every entry met, several times, and the time to
// make a folder's node (reading its rule files) is given per folder. The walk tells EnterFolder
// which rule files it saw when listing the folder; with --look-up it has them looked up.
//
// Usage: ignore_bench [TREE] [--repeat N] [--look-up]
//   TREE defaults to ~/.cache/trovex-corpus/checkout/linux-6.1, the benchmarks' checkout tree.
// Prints: paths=N ignored=N folders=N ns_per_path=X enter_us_per_folder=X
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "search/ignore/IgnoreNode.h"

using namespace trovex::ignore;

namespace {

using Clock = std::chrono::steady_clock;

struct Entry {
    const IgnoreNode* folder;  // kept alive by Walk::folders
    std::string name;
    bool is_folder;
};

struct Walk {
    std::vector<std::shared_ptr<const IgnoreNode>> folders;
    std::vector<Entry> entries;
    size_t ignored = 0;
    double enter_seconds = 0;
};

// Lists a folder as the walk does, noting which rule sources it saw for EnterFolder.
std::vector<dirent> List(DIR* dir, IgnoreNode::FolderMarks& marks)
{
    std::vector<dirent> entries;
    marks = IgnoreNode::kNoMarks;
    while (dirent* d = readdir(dir)) {
        if (strcmp(d->d_name, ".git") == 0)
            marks = marks | IgnoreNode::kHasGit;
        else if (strcmp(d->d_name, ".gitignore") == 0)
            marks = marks | IgnoreNode::kHasGitignore;
        else if (strcmp(d->d_name, ".ignore") == 0)
            marks = marks | IgnoreNode::kHasIgnore;
        entries.push_back(*d);
    }
    return entries;
}

void WalkFolder(DIR* dir, const std::shared_ptr<const IgnoreNode>& node,
                const std::vector<dirent>& listing, bool use_marks, Walk& walk)
{
    walk.folders.push_back(node);
    std::vector<std::string> subfolders;
    for (const dirent& d : listing) {
        if (d.d_name[0] == '.')
            continue;
        const bool is_folder = d.d_type == DT_DIR;
        walk.entries.push_back({node.get(), d.d_name, is_folder});
        if (node->Ignored(d.d_name, is_folder))
            ++walk.ignored;
        else if (is_folder)
            subfolders.push_back(d.d_name);
    }
    for (const std::string& name : subfolders) {
        int fd = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* child = fd >= 0 ? fdopendir(fd) : nullptr;
        if (!child) {
            if (fd >= 0)
                close(fd);
            continue;
        }
        IgnoreNode::FolderMarks marks = IgnoreNode::kUnknown;
        const std::vector<dirent> child_listing = List(child, marks);
        Clock::time_point start = Clock::now();
        std::shared_ptr<const IgnoreNode> child_node =
            node->EnterFolder(fd, name, use_marks ? marks : IgnoreNode::kUnknown);
        walk.enter_seconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (child_node)
            WalkFolder(child, child_node, child_listing, use_marks, walk);
        closedir(child);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const char* home = getenv("HOME");
    std::string tree = std::string(home ? home : "") + "/.cache/trovex-corpus/checkout/linux-6.1";
    int repeat = 20;
    bool use_marks = true;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--look-up") == 0)
            use_marks = false;
        else if (strcmp(argv[i], "--repeat") == 0 && i + 1 < argc)
            repeat = std::max(1, atoi(argv[++i]));
        else
            tree = argv[i];
    }
    std::shared_ptr<const IgnoreNode> start = IgnoreNode::ForStartFolder(tree);
    DIR* dir = opendir(tree.c_str());
    if (!start || !dir) {
        fprintf(stderr, "ignore_bench: cannot open %s\n", tree.c_str());
        return 2;
    }
    Walk walk;
    IgnoreNode::FolderMarks marks = IgnoreNode::kUnknown;
    WalkFolder(dir, start, List(dir, marks), use_marks, walk);
    closedir(dir);

    size_t ignored = 0;
    Clock::time_point begin = Clock::now();
    for (int round = 0; round < repeat; ++round)
        for (const Entry& entry : walk.entries)
            ignored += entry.folder->Ignored(entry.name, entry.is_folder);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    const double calls = static_cast<double>(walk.entries.size()) * repeat;
    printf("paths=%zu ignored=%zu folders=%zu ns_per_path=%.1f enter_us_per_folder=%.2f\n",
           walk.entries.size(), ignored / static_cast<size_t>(repeat), walk.folders.size(),
           calls > 0 ? seconds * 1e9 / calls : 0.0,
           walk.folders.size() > 1 ? walk.enter_seconds * 1e6 / (walk.folders.size() - 1) : 0.0);
    return 0;
}
