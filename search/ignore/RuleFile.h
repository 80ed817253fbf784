#pragma once
// Reading the small text files the ignore rules come from: rule files, git's `.git` files and
// the user's git configuration. Pure POSIX; any thread.

#include <cstddef>
#include <string>

namespace trovex::ignore {

// git skips a rule file of this size or more whole, rules and all (it warns and reads none of
// it); any smaller one it reads to the end.
constexpr size_t kRuleFileLimit = size_t{100} << 20;

// A `.git` file, `commondir` or git configuration is read up to this; past it the rest is not
// read, and of what is read the last line if the cap cut it.
constexpr size_t kSetupFileCap = size_t{1} << 20;

enum class RuleFileLinks { kFollow, kRefuse };

// The contents of the rule file at `path` (relative to the open folder `dir_fd`, or absolute,
// or relative to the working folder with AT_FDCWD): all of it, or nothing if it holds
// kRuleFileLimit bytes or more. A file that is absent, cannot be read whole, is not a regular
// file (a FIFO would block a worker, a device may never end), or with kRefuse is a symbolic
// link, reads as empty: for rules, the same as no file.
std::string read_rule_file(int dir_fd, const char* path, RuleFileLinks links);

// As read_rule_file, for the files that say where rules are: at most kSetupFileCap bytes.
std::string read_setup_file(int dir_fd, const char* path, RuleFileLinks links);

}  // namespace trovex::ignore
