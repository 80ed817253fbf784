#pragma once
// An empty XDG_CONFIG_HOME of its own for the scope of a test, so that an application it starts
// neither reads the options of the user's last run nor stores its own over them. Main thread.

#include <string>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempTree.h"

class ScratchConfigHome {
  public:
    const std::string& root() const { return folder_.root(); }
    // Where the application keeps its options under this folder.
    std::string options_path() const { return folder_.path("trovex/options"); }

  private:
    TempTree folder_;
    ScopedEnv xdg_{"XDG_CONFIG_HOME", folder_.root()};
};
