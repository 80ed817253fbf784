/*
 * Gathers the identities of rule files into one list that is compared as a whole. Order is
 * therefore part of the result: user configuration first, then the root and its parents upwards,
 * then the given git folders. An absent file still takes a place, as a zero identity, so that its
 * later appearance changes the list.
 */
#include "search/index/RuleSources.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "search/ignore/GlobalExcludes.h"
#include "search/ignore/LinkedGitDir.h"
#include "search/ignore/RuleFile.h"

namespace trovex::index {

namespace {

// Adds the identity of `path` (zero when it is absent); whether it is there, its status in *st.
bool add_identity(const std::string& path, std::vector<FileIdentity>* out, struct stat* st)
{
    // Links are followed, so the identity is the target's. *st is filled in only when this is
    // true.
    const bool there = !path.empty() && stat(path.c_str(), st) == 0;
    out->push_back(there ? FileIdentity::Of(*st) : FileIdentity{});
    return there;
}

void add_identity(const std::string& path, std::vector<FileIdentity>* out)
{
    struct stat st;
    add_identity(path, out, &st);
}

void add_folder_rules(const std::string& folder, bool with_rule_files,
                      std::vector<FileIdentity>* out)
{
    // Empty for "/", so that the paths below start with one slash, not two.
    const std::string base = folder == "/" ? std::string() : folder;
    struct stat git;
    const bool has_git = add_identity(base + "/.git", out, &git);
    add_identity(base + "/.git/info/exclude", out);
    // A `.git` file keeps the work tree's rules in the git folder it names (IgnoreNode).
    if (has_git && !S_ISDIR(git.st_mode)) {
        // The linked paths are looked up afresh each time, so a `.git` file that names another
        // folder brings in that folder's files.
        const ignore::LinkedGitDir linked =
            ignore::linked_git_dir(ignore::read_setup_file(AT_FDCWD, (base + "/.git").c_str(),
                                                           ignore::RuleFileLinks::kFollow),
                                   base + "/");
        add_identity(linked.commondir, out);
        add_identity(linked.info_exclude, out);
    }
    if (!with_rule_files)
        return;
    add_identity(base + "/.gitignore", out);
    add_identity(base + "/.ignore", out);
}

}  // namespace

std::vector<FileIdentity> rule_sources(const std::string& root,
                                       const std::vector<std::string>& git_folders)
{
    std::vector<FileIdentity> out;
    const ignore::UserDirs dirs = ignore::UserDirs::FromEnvironment();
    if (!dirs.home.empty())
        add_identity(dirs.home + "/.gitconfig", &out);
    // The fallback under home is used only when xdg_config_home is empty.
    if (!dirs.xdg_config_home.empty())
        add_identity(dirs.xdg_config_home + "/git/config", &out);
    else if (!dirs.home.empty())
        add_identity(dirs.home + "/.config/git/config", &out);
    add_identity(ignore::global_excludes_path(dirs), &out);
    // The root and each folder above it, up to "/".
    std::string folder = root;
    for (;;) {
        add_folder_rules(folder, true, &out);
        if (folder == "/" || folder.empty())
            break;
        const size_t slash = folder.rfind('/');
        // "/home/a" leads to "/home", whose only slash is at 0 and so leads to "/", where the loop
        // ends.
        folder =
            slash == 0 || slash == std::string::npos ? std::string("/") : folder.substr(0, slash);
    }
    // Only the git entries here: `.gitignore` and `.ignore` files inside the tree are checked by
    // rule_files_as_recorded.
    for (const std::string& relative : git_folders)
        add_folder_rules(relative.empty() ? root : root + "/" + relative, false, &out);
    return out;
}

}  // namespace trovex::index
