#include "search/ignore/LinkedGitDir.h"

#include <fcntl.h>

#include <algorithm>
#include <string_view>

#include "search/ignore/RuleFile.h"

namespace trovex::ignore {

namespace {

constexpr std::string_view kGitDirPrefix = "gitdir: ";

// The first line of a small file such as `.git` or `commondir`, without its line end.
std::string first_line(std::string text)
{
    text.resize(std::min(text.size(), text.find_first_of("\r\n")));
    return text;
}

// `path` made absolute against the folder `base` (absolute, ending in `/`).
std::string resolve(const std::string& base, const std::string& path)
{
    return path.starts_with('/') ? path : base + path;
}

}  // namespace

LinkedGitDir linked_git_dir(const std::string& git_file, const std::string& folder)
{
    const std::string line = first_line(git_file);
    if (!line.starts_with(kGitDirPrefix) || line.size() == kGitDirPrefix.size())
        return {};
    std::string git_dir = resolve(folder, line.substr(kGitDirPrefix.size())) + "/";
    LinkedGitDir linked;
    linked.commondir = git_dir + "commondir";
    const std::string common =
        first_line(read_setup_file(AT_FDCWD, linked.commondir.c_str(), RuleFileLinks::kFollow));
    if (!common.empty())
        git_dir = resolve(git_dir, common) + "/";
    linked.info_exclude = git_dir + "info/exclude";
    return linked;
}

}  // namespace trovex::ignore
