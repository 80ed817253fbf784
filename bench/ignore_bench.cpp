// The cost of the ignore rules on a real checkout. The tree is walked once as the search walks
// it (entries whose names begin with "." skipped, ignored folders not entered), making a node
// per folder; then Ignored is timed alone over every entry met, several times, and the time to
// make a folder's node (reading its rule files) is given per folder.
//
// Usage: ignore_bench [TREE] [--repeat N]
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

#include "search/IgnoreNode.h"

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

void WalkFolder(int fd, const std::shared_ptr<const IgnoreNode>& node, Walk& walk)
{
    walk.folders.push_back(node);
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    std::vector<std::string> subfolders;
    while (dirent* d = readdir(dir)) {
        if (d->d_name[0] == '.')
            continue;
        const bool is_folder = d->d_type == DT_DIR;
        walk.entries.push_back({node.get(), d->d_name, is_folder});
        if (node->Ignored(d->d_name, is_folder))
            ++walk.ignored;
        else if (is_folder)
            subfolders.push_back(d->d_name);
    }
    for (const std::string& name : subfolders) {
        int child = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (child < 0)
            continue;
        Clock::time_point start = Clock::now();
        std::shared_ptr<const IgnoreNode> child_node = node->EnterFolder(child, name);
        walk.enter_seconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (child_node)
            WalkFolder(child, child_node, walk);
        else
            close(child);
    }
    closedir(dir);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* home = getenv("HOME");
    std::string tree = std::string(home ? home : "") + "/.cache/trovex-corpus/checkout/linux-6.1";
    int repeat = 20;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--repeat") == 0 && i + 1 < argc)
            repeat = std::max(1, atoi(argv[++i]));
        else
            tree = argv[i];
    }
    std::shared_ptr<const IgnoreNode> start = IgnoreNode::ForStartFolder(tree);
    int fd = open(tree.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!start || fd < 0) {
        fprintf(stderr, "ignore_bench: cannot open %s\n", tree.c_str());
        return 2;
    }
    Walk walk;
    WalkFolder(fd, start, walk);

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
