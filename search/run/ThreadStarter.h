#pragma once
// How a search starts its threads: the search thread and its workers. The search libraries start
// every thread of theirs through one of these; the options window's side gives them the kit's
// threads (named in its registry, refused when it refuses), and without one they get
// default_thread_starter(): a std::thread given its name through the system, which keeps 15 bytes
// of it.
//
// Threads: Start may be called from any thread at once; a Thread is joined by the one thread
// that owns it.

#include <functional>
#include <memory>

namespace trovex::run {

class ThreadStarter {
  public:
    // A thread started by Start: joined by Join, or by the destructor when it was not.
    class Thread {
      public:
        virtual ~Thread() = default;
        // Returns once the thread's body has returned. Never from that thread itself.
        virtual void Join() = 0;
    };

    enum class Priority {
        kNormal,
        // Yields to the windows' threads when the cores are busy (on Linux: niced by one).
        kBelowWindows,
    };

    virtual ~ThreadStarter() = default;
    // Runs `body` on a new thread named `name`. Null, `body` never run, when no thread could
    // be made. `body` must not throw.
    virtual std::unique_ptr<Thread> Start(const char* name, Priority priority,
                                          std::function<void()> body) = 0;
};

// std::thread, named with pthread_setname_np; below the windows niced by one, as the kit's workers
// are.
ThreadStarter& default_thread_starter();

}  // namespace trovex::run
