/*
 * Builds one node per folder from the file system's root downwards and answers whether an entry is
 * ignored. Both ForStartFolder and EnterFolder go through Make, which reads the folder's rule
 * files and then flattens them with the parent's into one ordered list. Ignored scans that list
 * alone, so it opens no files and climbs no parents. The list holds raw pointers into this node
 * and its ancestors, which parent_ keeps alive.
 */
#include "search/ignore/IgnoreNode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "search/ignore/LinkedGitDir.h"
#include "search/ignore/RuleFile.h"

namespace trovex::ignore {

namespace {

// Runs `body` on each component of an absolute path.
template <typename Body>
void for_each_component(std::string_view path, Body body)
{
    // Empty components are skipped, so the leading `/` yields none: `/home/ann` gives `home`, then
    // `ann`, and `/` alone gives nothing.
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view component = path.substr(0, slash);
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
        if (!component.empty())
            body(component);
    }
}

}  // namespace

IgnoreNode::IgnoreNode(Token, std::shared_ptr<const IgnoreNode> parent, std::string path)
    : parent_(std::move(parent)), path_(std::move(path))
{
}

std::shared_ptr<const IgnoreNode> IgnoreNode::ForStartFolder(const std::string& path,
                                                             const UserDirs& dirs)
{
    try {
        std::string absolute;
        // Symbolic links are resolved first, so the ancestors visited are those of the real
        // folder. If this fails, `absolute` stays empty and the result is the root folder's node.
        if (char* real = realpath(path.c_str(), nullptr)) {
            absolute = real;
            free(real);
        }
        std::shared_ptr<const IgnoreRules> global;
        std::string global_path = global_excludes_path(dirs);
        if (!global_path.empty())
            global = Compile(read_rule_file(AT_FDCWD, global_path.c_str(), RuleFileLinks::kFollow));

        // Down from the root, so each folder's node is made as a walk would make it. O_PATH
        // needs no read permission on the folders above the start.
        constexpr int kLookupFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        int fd = open("/", kLookupFlags);
        std::shared_ptr<const IgnoreNode> node = Make(nullptr, "", fd, kUnknown, global);
        for_each_component(absolute, [&](std::string_view component) {
            int child = -1;
            if (fd >= 0) {
                child = openat(fd, std::string(component).c_str(), kLookupFlags);
                close(fd);
            }
            // Once a folder fails to open, fd stays -1 for the rest of the path: the deeper nodes
            // are still made and inherit rules, but read none of their own.
            fd = child;
            if (node)
                node = node->EnterFolder(fd, component);
        });
        if (fd >= 0)
            close(fd);
        return node;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::shared_ptr<const IgnoreNode> IgnoreNode::EnterFolder(int folder_fd, std::string_view name,
                                                          FolderMarks marks) const
{
    try {
        std::string path;
        path.reserve(path_.size() + name.size() + 1);
        path.append(path_).append(name).push_back('/');
        // shared_from_this needs this node to be owned by a shared_ptr already, which Make ensures
        // by creating nodes with make_shared.
        return Make(shared_from_this(), std::move(path), folder_fd, marks, global_);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::shared_ptr<const IgnoreNode> IgnoreNode::Make(std::shared_ptr<const IgnoreNode> parent,
                                                   std::string path, int folder_fd,
                                                   FolderMarks marks,
                                                   std::shared_ptr<const IgnoreRules> global)
{
    // The node can be changed only until it is returned as const. The order matters: the inherited
    // in_work_tree_ decides whether ReadRuleFiles looks at `.gitignore`, and ListRuleSets takes
    // pointers to the rules just read.
    auto node = std::make_shared<IgnoreNode>(Token{}, std::move(parent), std::move(path));
    node->global_ = std::move(global);
    node->in_work_tree_ = node->parent_ && node->parent_->in_work_tree_;
    node->ReadRuleFiles(folder_fd, marks);
    node->ListRuleSets();
    return node;
}

std::unique_ptr<const IgnoreRules> IgnoreNode::Compile(const std::string& bytes)
{
    if (bytes.empty())
        return nullptr;
    auto rules = std::make_unique<const IgnoreRules>(bytes);
    // A file of only comments or blank lines gives null too, so it adds no entry for Ignored to
    // ask.
    return rules->empty() ? nullptr : std::move(rules);
}

void IgnoreNode::ReadRuleFiles(int folder_fd, FolderMarks marks)
{
    if (folder_fd < 0)
        return;
    struct stat git {};
    // Flags of 0 follow a symbolic link, so a `.git` linking to a folder takes the folder branch.
    // This runs before the `.gitignore` check below because it may set in_work_tree_.
    if ((marks & kHasGit) && fstatat(folder_fd, ".git", &git, 0) == 0) {
        in_work_tree_ = true;
        work_tree_root_ = true;
        if (S_ISDIR(git.st_mode))
            info_exclude_ =
                Compile(read_rule_file(folder_fd, ".git/info/exclude", RuleFileLinks::kFollow));
        else
            ReadInfoExclude(folder_fd);
    }
    // git does not follow a `.gitignore` that is a symbolic link.
    if (in_work_tree_ && (marks & kHasGitignore))
        gitignore_ = Compile(read_rule_file(folder_fd, ".gitignore", RuleFileLinks::kRefuse));
    if (marks & kHasIgnore)
        ignore_ = Compile(read_rule_file(folder_fd, ".ignore", RuleFileLinks::kFollow));
}

// A `.git` file (a linked worktree, a submodule) names the git folder that holds info/exclude.
void IgnoreNode::ReadInfoExclude(int folder_fd)
{
    // The folder is passed as an absolute path ending in `/`, against which a relative `gitdir:`
    // is resolved.
    const LinkedGitDir linked =
        linked_git_dir(read_setup_file(folder_fd, ".git", RuleFileLinks::kFollow), "/" + path_);
    if (!linked.info_exclude.empty())
        info_exclude_ =
            Compile(read_rule_file(AT_FDCWD, linked.info_exclude.c_str(), RuleFileLinks::kFollow));
}

// Order is precedence here: own `.ignore`, the ancestors' `.ignore` files, own `.gitignore`, then
// either the root's excludes or the parent's git rules. For `/w/src` with an `.ignore`, below a
// work tree `/w` with only a `.gitignore`, the list is {`.ignore`, 6}, {`.gitignore`, 2}, and
// compose_from_ is 2.
void IgnoreNode::ListRuleSets()
{
    const auto own = static_cast<uint32_t>(path_.size());
    if (ignore_)
        sets_.push_back({ignore_.get(), own});
    if (parent_)
        sets_.insert(sets_.end(), parent_->sets_.begin(),
                     parent_->sets_.begin() + static_cast<ptrdiff_t>(parent_->ignore_sets_));
    ignore_sets_ = sets_.size();
    if (in_work_tree_) {
        if (gitignore_)
            sets_.push_back({gitignore_.get(), own});
        // A work tree's root takes nothing from the parent's git part, which cuts off an enclosing
        // work tree. Its excludes get this folder's offset, so they match paths relative to the
        // root; folders below copy them with that offset.
        if (work_tree_root_) {
            if (info_exclude_)
                sets_.push_back({info_exclude_.get(), own});
            if (global_)
                sets_.push_back({global_.get(), own});
        } else if (parent_) {
            sets_.insert(sets_.end(),
                         parent_->sets_.begin() + static_cast<ptrdiff_t>(parent_->ignore_sets_),
                         parent_->sets_.end());
        }
    }
    compose_from_ = own;
    for (const RuleSet& set : sets_)
        compose_from_ = std::min(compose_from_, set.offset);
}

bool IgnoreNode::Ignored(std::string_view name, bool is_folder) const
{
    if (name == ".git")
        return true;
    if (sets_.empty())
        return false;
    // The entry's path from the outermost folder with rules in force; each rule file matches
    // the part of it below its own folder.
    std::string_view head = std::string_view(path_).substr(compose_from_);
    // No terminating NUL is stored, so a path of exactly 512 bytes still fits the local buffer.
    const size_t length = head.size() + name.size();
    char local[512];
    std::string long_path;
    char* path = local;
    if (length > sizeof local) {
        long_path.resize(length);
        path = long_path.data();
    }
    memcpy(path, head.data(), head.size());
    memcpy(path + head.size(), name.data(), name.size());
    const std::string_view full(path, length);
    for (const RuleSet& set : sets_) {
        // The subtraction cannot wrap, as compose_from_ is the smallest offset. With offsets 6 and
        // 2 in `w/src/`, the entry `a.o` is composed as `src/a.o`; the first set sees `a.o`, the
        // second `src/a.o`.
        IgnoreVerdict verdict =
            set.rules->Match(full.substr(set.offset - compose_from_), name, is_folder);
        // A `!` match also ends the search, so a nearer file can include what a later set would
        // ignore.
        if (verdict != IgnoreVerdict::kNone)
            return verdict == IgnoreVerdict::kIgnored;
    }
    return false;
}

}  // namespace trovex::ignore
