#pragma once
// The desktop's registry of applications: opens a file with the application the system prefers.

#include <functional>
#include <string>

#include "platform/SupportDefs.h"
#include "platform/entry_ref.h"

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

    // A seam for tests: while set, Launch hands the full path to `launcher` instead of starting
    // the desktop's opener (still only for entries that exist) and returns its status. An empty
    // function restores the real opener.
    using Launcher = std::function<status_t(const std::string& path)>;
    static void SetLauncher(Launcher launcher);
};

extern const BRoster* be_roster;
