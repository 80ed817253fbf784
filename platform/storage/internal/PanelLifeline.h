#pragma once
// What a file panel and its window share so that the panel object can outlive its window (the
// window quits with the application and is deleted by the kit; the panel object is deleted by
// whoever made it, possibly later). The panel pins the window before touching it; the window,
// being deleted, marks itself gone and waits until nobody holds a pin. A pin is never held
// across anything that waits for the window's thread, except Lock(), which does not block on a
// looper that has quit.
//
// Threads: any. Guarded by the lifeline's own mutex, which is never held while calling out.

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace kit_internal {

class PanelLifeline {
  public:
    // True while the window exists; the caller then must Unpin(). False once it is gone.
    bool Pin();
    void Unpin();
    // Called by the window's destructor: no new pin succeeds, and the call returns once every
    // pin already taken has been released.
    void WindowGone();

    // Whether the panel is meant to be on screen: set at once by Show()/Hide() from any thread,
    // and by the window's thread when it shows or hides the panel itself. Read without waiting
    // for the window's lock, so that asking never blocks the GUI thread.
    std::atomic<bool> showing{false};

  private:
    std::mutex mutex_;
    std::condition_variable unpinned_;
    bool alive_ = true;  // guarded by mutex_
    int pins_ = 0;       // guarded by mutex_
};

}  // namespace kit_internal
