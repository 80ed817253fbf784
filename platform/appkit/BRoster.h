#pragma once
// The desktop's registry of applications: opens a file with the application the system prefers.

#include <functional>
#include <string>
#include <vector>

#include "platform/storage/entry_ref.h"
#include "platform/support/SupportDefs.h"

using team_id = int32;

class BRoster {
  public:
    // Opens the referenced entry with the desktop's preferred application. The path is handed
    // to the desktop's opener as one argument (never through a shell); the call returns at once
    // without waiting for the opener. B_ENTRY_NOT_FOUND when the entry does not exist,
    // B_LAUNCH_FAILED when no opener could be started; B_OK otherwise. `argc`/`argv` are passed
    // after the path; `team` receives 0 (no team ids on this system).
    status_t Launch(const entry_ref* ref, int argc = 0, const char* const* argv = nullptr,
                    team_id* team = nullptr) const;

    // Starts the program `argv[0]` (looked up in PATH) with the arguments that follow, never
    // through a shell, and returns at once without waiting for it. B_BAD_VALUE for an empty
    // command; B_LAUNCH_FAILED when it could not be started, with `error` (when given) saying why.
    status_t LaunchCommand(const std::vector<std::string>& argv,
                           std::string* error = nullptr) const;

    // The command line (the desktop entry's Exec value, with its field codes such as %F) of the
    // application the desktop prefers for the referenced file's type. B_OK when found;
    // B_ENTRY_NOT_FOUND when the file is missing, B_NAME_NOT_FOUND when no application is known.
    // Blocks while the desktop's database is asked (a few milliseconds).
    status_t FindApp(const entry_ref* ref, std::string* exec_line) const;

    // Seams for tests. While set, Launch hands the full path to `launcher` instead of starting
    // the desktop's opener (still only for entries that exist) and returns its status;
    // LaunchCommand hands the command to `command_launcher`; FindApp asks `app_finder` with the
    // full path. An empty function restores the real one.
    using Launcher = std::function<status_t(const std::string& path)>;
    static void SetLauncher(Launcher launcher);
    using CommandLauncher = std::function<status_t(const std::vector<std::string>& argv)>;
    static void SetCommandLauncher(CommandLauncher launcher);
    using AppFinder = std::function<status_t(const std::string& path, std::string* exec_line)>;
    static void SetAppFinder(AppFinder finder);
};

extern const BRoster* be_roster;
