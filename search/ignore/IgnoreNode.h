#pragma once
// The ignore rules in force in one folder of a walk: an immutable node per folder, holding the
// folder's own `.gitignore` and `.ignore` (either may be absent) and a pointer to its parent's
// node, so a folder's rules are read once, when it is entered.
//
// What applies, first match deciding:
//   1. `.ignore` files, from this folder up to the file system's root (in or out of a git work
//      tree), the nearest first: any of them beats every `.gitignore`, as in ripgrep;
//   2. inside a git work tree only: `.gitignore` files from this folder up to the work tree's
//      root, the nearest first; then the work tree's `info/exclude`; then the user's global
//      excludes file (see GlobalExcludes.h).
// A work tree is a folder holding `.git` (a folder, or a file naming the git folder as in
// linked worktrees and submodules) and everything below it; a nested work tree starts its own
// rules, and the `.gitignore` files above it no longer apply there. The `.git` folder itself is
// always ignored. Whether an excluded folder's contents could be included again does not come
// up: the walk does not enter an ignored folder. The start folder is searched even if a rule
// above it excludes it: the user chose it.
//
// A rule file that cannot be read counts as absent, and so does one of kRuleFileLimit bytes or
// more, as in git. Nothing here stops a walk.
//
// Threads: nodes are created by whichever thread enters a folder and are never changed after;
// any number of workers may call Ignored and EnterFolder on the same node at once. They are
// shared (std::shared_ptr) because a folder's node is used by the workers that take its
// subfolders, and a child keeps its ancestors alive; no lock is involved.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "search/ignore/GlobalExcludes.h"
#include "search/ignore/IgnoreRules.h"

namespace trovex::ignore {

class IgnoreNode : public std::enable_shared_from_this<IgnoreNode> {
  public:
    // Which rule sources a folder may hold, for a walk that has already listed it and can say
    // which of the names it saw; kUnknown has them looked up.
    enum FolderMarks : unsigned {
        kNoMarks = 0,
        kHasGit = 1,        // `.git`
        kHasGitignore = 2,  // `.gitignore`
        kHasIgnore = 4,     // `.ignore`
        kUnknown = kHasGit | kHasGitignore | kHasIgnore,
    };
    friend constexpr FolderMarks operator|(FolderMarks a, FolderMarks b)
    {
        return static_cast<FolderMarks>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
    }

    // The node of the folder a search starts in, with every rule file that applies to it read:
    // the `.ignore` files of all its ancestors, and inside a work tree the `.gitignore` files
    // from the work tree's root down, its info/exclude and the global excludes file (found from
    // `dirs`). Null only when memory ran out (then nothing is ignored).
    static std::shared_ptr<const IgnoreNode>
    ForStartFolder(const std::string& path, const UserDirs& dirs = UserDirs::FromEnvironment());

    // The node of the subfolder `name` (one component) of this node's folder, which the caller has
    // open as `folder_fd` (its own descriptor, not the parent's; -1 reads nothing). Reads its rule
    // files through openat. Null only when memory ran out.
    std::shared_ptr<const IgnoreNode> EnterFolder(int folder_fd, std::string_view name,
                                                  FolderMarks marks = kUnknown) const;

    // Whether the entry `name` of this folder is ignored. Does not allocate unless the path
    // from the outermost rule file's folder exceeds a few hundred bytes.
    bool Ignored(std::string_view name, bool is_folder) const;

    // The folder's absolute path.
    std::string path() const { return "/" + path_.substr(0, path_.empty() ? 0 : path_.size() - 1); }
    bool in_work_tree() const { return in_work_tree_; }

    // Public for std::make_shared; use ForStartFolder and EnterFolder.
    struct Token {};
    IgnoreNode(Token, std::shared_ptr<const IgnoreNode> parent, std::string path);

  private:
    // One rule file in force here, not owned (a node on this chain owns it), and where the
    // path relative to its folder starts within the path from the file system's root.
    struct RuleSet {
        const IgnoreRules* rules;
        uint32_t offset;
    };

    static std::shared_ptr<const IgnoreNode> Make(std::shared_ptr<const IgnoreNode> parent,
                                                  std::string path, int folder_fd,
                                                  FolderMarks marks,
                                                  std::shared_ptr<const IgnoreRules> global);
    void ReadRuleFiles(int folder_fd, FolderMarks marks);
    void ReadInfoExclude(int folder_fd);
    void ListRuleSets();
    static std::unique_ptr<const IgnoreRules> Compile(const std::string& bytes);

    std::shared_ptr<const IgnoreNode> parent_;
    std::string path_;  // from the file system's root, without the leading `/`, ending in `/`
    bool in_work_tree_ = false;
    bool work_tree_root_ = false;
    std::unique_ptr<const IgnoreRules> ignore_;
    std::unique_ptr<const IgnoreRules> gitignore_;
    std::unique_ptr<const IgnoreRules> info_exclude_;  // only at a work tree's root
    std::shared_ptr<const IgnoreRules> global_;        // the same for the whole walk
    // Every rule file in force, in the order they are asked; the first `ignore_sets_` are the
    // `.ignore` files.
    std::vector<RuleSet> sets_;
    size_t ignore_sets_ = 0;
    uint32_t compose_from_ = 0;  // the smallest offset in sets_
};

}  // namespace trovex::ignore
