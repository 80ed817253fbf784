#pragma once
// Reading the small text files the ignore rules come from: rule files, git's `.git` files and
// the user's git configuration. Pure POSIX; any thread.

#include <cstddef>
#include <string>

namespace trovex::ignore {

// No rule file or configuration is worth more than this; past it the rest is not read, and
// of what is read the last line if the cap cut it.
constexpr size_t kRuleFileCap = size_t{1} << 20;

enum class RuleFileLinks { kFollow, kRefuse };

// The contents of `path` (relative to the open folder `dir_fd`, or absolute, or relative to
// the working folder with AT_FDCWD), at most kRuleFileCap bytes of it. A file that is absent,
// cannot be read, is not a regular file (a FIFO would block a worker), or with kRefuse is a
// symbolic link, reads as empty: for rules, the same as no file.
std::string read_rule_file(int dir_fd, const char* path, RuleFileLinks links);

}  // namespace trovex::ignore
