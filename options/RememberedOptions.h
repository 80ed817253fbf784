#pragma once
// What the options window keeps between runs: the directory history, the last search string and
// the option boxes, and the text form they are stored in.
//
// Threads: plain values and pure functions; whoever holds a RememberedOptions owns it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RememberedOptions {
    std::string search_text;
    std::vector<std::string> folders;  // the history, newest first, at most kHistorySize
    bool subdirectories = true;
    bool ignore_case = true;
    bool regex = false;
    bool whole_word = false;
    bool skip_filtered = true;
    bool limit_scope = false;
};

// The stored form, version 1: a first line "trovex-options 1", then one "key value" line per
// value ("folder" once per history entry, newest first). Values are kept byte for byte except
// that a backslash, a newline and a carriage return are written as "\\", "\n" and "\r", so a
// line holds one value whatever the name.
std::string FormatRememberedOptions(const RememberedOptions& options);

// Reads the stored form back. Keys it does not know are skipped (a later version may add some);
// a missing or different first line, a line without a key, a bad escape, an option box that is
// not 0 or 1 or more folders than the history holds make it refuse the whole text: nothing,
// with `problem` (when not null) saying what was wrong.
std::optional<RememberedOptions> ParseRememberedOptions(std::string_view text,
                                                        std::string* problem);
