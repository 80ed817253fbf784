#pragma once
// The kit's threads for the search (spawn_thread, wait_for_thread): named in the kit's registry,
// where the window's tests find them, and refused when the kit refuses to spawn. Below the
// windows means one step below the kit's normal priority.
//
// Threads: Start from any thread; the starter has no state.

#include "search/run/ThreadStarter.h"

class KitThreads : public trovex::run::ThreadStarter {
  public:
    std::unique_ptr<Thread> Start(const char* name, Priority priority,
                                  std::function<void()> body) override;

    // The one the window's side gives every search.
    static KitThreads& Instance();
};
