#pragma once
// Where the remembered options live between runs, and reading and writing them there: the file
// `trovex/options` under $XDG_CONFIG_HOME, or under ~/.config when that is unset or not absolute.
//
// Threads: any thread; two writers of one path leave one whole file or the other, never a mix.

#include <optional>
#include <string>

#include "options/RememberedOptions.h"
#include "search/ignore/GlobalExcludes.h"

// The file's path for these folders; empty when neither $XDG_CONFIG_HOME nor $HOME names one.
std::string OptionsStorePath(const trovex::ignore::UserDirs& dirs);

// The options stored at `path`. Nothing when there is no file yet; nothing too, with a note on
// standard error naming the file and the fault, when it cannot be read or is damaged.
std::optional<RememberedOptions> LoadRememberedOptions(const std::string& path);

// Writes the options to `path` through a temporary file in the same folder that is renamed over
// it, making the folders first: a reader finds the old file or the new one, never a part. False,
// with a note on standard error, when that fails (the old file, if any, is left as it was).
bool SaveRememberedOptions(const std::string& path, const RememberedOptions& options);
