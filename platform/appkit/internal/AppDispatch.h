#pragma once
// The application looper's loop on the GUI (main) thread. Messages posted to the application are
// handled from Qt's event loop while Run() is active, one at a time, never while another of them
// is being handled (a handler that runs a nested event loop keeps the rest waiting), and never
// while a main-thread alert is up. The dispatch only ever try-locks the application: if another
// thread holds it, it tries again shortly, so the GUI never waits for a lock.
//
// Threads: Schedule and RequestQuitCheck from any thread; everything else on the GUI thread.

#include <memory>

class BApplication;

namespace kit_internal {

class LooperCore;

class AppDispatch {
  public:
    static void Attach(std::shared_ptr<LooperCore> core);
    static void Detach();

    // Makes sure pending application messages get handled soon.
    static void Schedule();

    // While held (a main-thread alert is up), application messages wait.
    static void Hold();
    static void Release();

    // Runs the GUI's event loop until the application is quitting and no window is left.
    static void Run();
    static bool Running();
    // Quitting: Run ends once every window has gone. A refusal clears it.
    static void SetQuitting(bool quitting);
    static void RequestQuitCheck();
};

}  // namespace kit_internal
