#pragma once
// Where the user's global git excludes file is: `core.excludesFile` from the user's git
// configuration (`$XDG_CONFIG_HOME/git/config`, then `~/.gitconfig`, the later one winning, as
// git reads them), else `$XDG_CONFIG_HOME/git/ignore`, else `~/.config/git/ignore`. Only that
// one key is read, by a small reader that skips what it does not understand; git itself is not
// run. Pure; any thread.

#include <optional>
#include <string>
#include <string_view>

namespace trovex::ignore {

// The folders the answer depends on, taken from the environment or given by a test.
struct UserDirs {
    std::string home;             // $HOME; empty when unset
    std::string xdg_config_home;  // $XDG_CONFIG_HOME; empty when unset

    static UserDirs FromEnvironment();
};

// The value of the last `excludesFile` key of the `[core]` section in a git configuration
// file's bytes (section and key names in any case, the value as git unquotes it), or nothing.
std::optional<std::string> core_excludes_file(std::string_view config);

// The global excludes file's path, or an empty string when there is none to read.
std::string global_excludes_path(const UserDirs& dirs);

}  // namespace trovex::ignore
