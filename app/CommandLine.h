#pragma once
// The options main answers itself, before the application is built: `--version` and `--help`.
// Every other argument is left to the kit, which hands the folders named to the application.
//
// Threads: pure functions of their arguments; called by main before any other thread exists.

#include <optional>
#include <string>

// The text to print on standard output, and exit with status 0, for the first `--version` or
// `--help` before any `--` among argv[1] to argv[argc - 1]; nothing when there is neither.
std::optional<std::string> InfoRequestedBy(int argc, const char* const* argv);
