#pragma once
// A scratch git work tree for comparing our ignore verdicts with git's: the work tree at
// "repo" and a home folder at "home" (HOME and XDG_CONFIG_HOME for git and for us alike, so
// neither reads the real user's configuration). Entries are made for real, folders as such,
// and git is asked about all of them in one `git check-ignore --stdin` per work tree.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "search/ignore/IgnoreNode.h"
#include "tests/support/TempTree.h"

class GitIgnoreTree {
  public:
    GitIgnoreTree()
    {
        tree_.dir("home/.config");
        InitWorkTree("");
    }

    std::string repo() const { return tree_.path("repo"); }
    trovex::ignore::UserDirs dirs() const
    {
        return {tree_.path("home"), tree_.path("home/.config")};
    }

    // A file under the scratch root ("repo/.gitignore", "home/.gitconfig").
    void Write(const std::string& relative, const std::string& contents)
    {
        tree_.file(relative, contents);
    }
    // An entry of the work tree to be asked about; a trailing `/` makes it a folder.
    void Entry(const std::string& relative)
    {
        if (relative.ends_with('/'))
            tree_.dir("repo/" + relative);
        else
            tree_.file("repo/" + relative, "");
        std::string path =
            relative.ends_with('/') ? relative.substr(0, relative.size() - 1) : relative;
        for (size_t slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1))
            entries_.insert(path.substr(0, slash));
        entries_.insert(path);
    }
    // `git init` in a folder of the work tree ("" for its root).
    void InitWorkTree(const std::string& relative)
    {
        std::string folder = tree_.dir("repo/" + relative);
        if (relative.empty())
            work_trees_.clear();
        work_trees_.insert(relative);
        Git(folder, "init -q", "/dev/null", "/dev/null");
    }
    const std::set<std::string>& entries() const { return entries_; }

    // The entries git ignores, by their path in the work tree; each is asked of the work tree
    // that holds it (a nested one's root is asked of the one around it). Empty on failure,
    // with failed() set.
    std::set<std::string> GitIgnored() const
    {
        std::map<std::string, std::vector<std::string>> by_tree;
        for (const std::string& entry : entries_)
            by_tree[OwningWorkTree(entry)].push_back(entry);
        std::set<std::string> ignored;
        for (const auto& [work_tree, paths] : by_tree) {
            const std::string prefix = work_tree.empty() ? "" : work_tree + "/";
            std::string input;
            for (const std::string& path : paths)
                input += path.substr(prefix.size()) + '\0';
            std::ofstream(tree_.path("check-in"), std::ios::binary) << input;
            int status = Git(tree_.path("repo/" + work_tree), "check-ignore --no-index --stdin -z",
                             tree_.path("check-in"), tree_.path("check-out"));
            if (status != 0 && status != 1)
                failed_ = true;
            std::ifstream out(tree_.path("check-out"), std::ios::binary);
            std::string path;
            while (std::getline(out, path, '\0'))
                ignored.insert(prefix + path);
        }
        return ignored;
    }
    bool failed() const { return failed_; }

    // Our verdict for an entry, found as the walk finds it: each folder on the way is asked
    // first and entered only if not ignored, starting at `start` (a folder of the work tree).
    bool OurIgnored(const trovex::ignore::IgnoreNode& start, const std::string& start_folder,
                    const std::string& entry) const
    {
        std::shared_ptr<const trovex::ignore::IgnoreNode> node = start.shared_from_this();
        std::string folder = repo() + (start_folder.empty() ? "" : "/" + start_folder);
        std::string rest = start_folder.empty() ? entry : entry.substr(start_folder.size() + 1);
        while (true) {
            size_t slash = rest.find('/');
            std::string name = rest.substr(0, slash);
            struct stat st {};
            const bool is_folder =
                lstat((folder + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            if (node->Ignored(name, is_folder))
                return true;
            if (slash == std::string::npos)
                return false;
            folder += "/" + name;
            int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            node = node->EnterFolder(fd, name);
            close(fd);
            rest = rest.substr(slash + 1);
        }
    }

  private:
    std::string OwningWorkTree(const std::string& entry) const
    {
        std::string owner;
        for (const std::string& work_tree : work_trees_) {
            if (!work_tree.empty() && entry.starts_with(work_tree + "/") &&
                work_tree.size() > owner.size())
                owner = work_tree;
        }
        return owner;
    }
    int Git(const std::string& folder, const std::string& arguments, const std::string& in,
            const std::string& out) const
    {
        trovex::ignore::UserDirs user = dirs();
        std::string command = "cd '" + folder + "' && HOME='" + user.home + "' XDG_CONFIG_HOME='" +
                              user.xdg_config_home + "' GIT_CONFIG_NOSYSTEM=1 git " + arguments +
                              " <'" + in + "' >'" + out + "' 2>/dev/null";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempTree tree_;
    std::set<std::string> entries_;
    std::set<std::string> work_trees_;
    mutable bool failed_ = false;
};
