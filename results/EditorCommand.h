#pragma once
// The command "Open at Line" starts to show a file at one of its lines. Pure functions.

#include <cstdint>
#include <string>
#include <vector>

// Splits a command line into words as a shell splits a simple command, expanding nothing: blanks
// separate words; single quotes keep what they enclose; double quotes keep blanks, and a
// backslash in them keeps a following " \ $ or `; elsewhere a backslash keeps the next
// character. False, with `words` unspecified, for a quote that is not closed.
bool split_command_line(const std::string& text, std::vector<std::string>* words);

// The program an application's command line starts, as the editor table knows it: the base name
// of its first word after any "env" and VAR=value words, without ".sh"; for a "flatpak run"
// line, the name its --command= gives or else the last part of the application id, lowered.
std::string program_name(const std::vector<std::string>& words);

// The command that opens `path` at `line`:
// - `editor_template` (the user's TROVEX_EDITOR) when not null or empty: its words with {file}
//   and {line} replaced in each, and the path added as the last word when no word holds {file};
// - otherwise `preferred_exec`, the desktop's preferred application for the file (a desktop
//   entry's Exec line), when it is an editor whose command line takes a line: its words without
//   their field codes, and that editor's line arguments where the file code stood (or at the end).
// True with an empty `argv` when neither applies: the file is then opened as "Open" opens it.
// False when the template cannot be split (a quote left open).
bool open_at_line_command(const char* editor_template, const std::string& preferred_exec,
                          const std::string& path, int64_t line, std::vector<std::string>* argv);
