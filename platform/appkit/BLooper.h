#pragma once
// A message loop with its own queue and, once Run() is called, its own thread. Messages posted
// from any thread are handled in posting order, one at a time, with the looper locked.

#include <memory>
#include <thread>

#include "platform/appkit/BHandler.h"
#include "platform/appkit/BMessage.h"
#include "platform/support/OS.h"

namespace kit_internal {
class LooperCore;
}

class BLooper : public BHandler {
  public:
    explicit BLooper(const char* name = nullptr);
    ~BLooper() override;

    // Queues a copy of the message (or a message carrying only `command`) and returns at once,
    // from any thread. `handler` names a handler of this looper to receive it; null means the
    // looper itself (for a window: the window). B_OK, or B_BAD_VALUE once the looper has quit.
    status_t PostMessage(uint32 command);
    status_t PostMessage(const BMessage* message, BHandler* handler = nullptr);

    // Takes the looper's lock from any thread; nests on the same thread. False when the looper
    // is gone or going (it never blocks on a looper that has quit).
    bool Lock();
    void Unlock();
    bool IsLocked() const;  // held by the calling thread

    // Starts the looper's thread (for BApplication: see BApplication::Run). Returns its id.
    virtual thread_id Run();

    // Ends the loop. Called with the looper locked. From the looper's own thread the looper is
    // deleted as soon as the current message is done; from another thread the call waits until
    // the looper's thread has ended and the looper is deleted. The lock is gone afterwards.
    virtual void Quit();

    // Asked when a B_QUIT_REQUESTED arrives; true lets the looper quit. Default: true.
    virtual bool QuitRequested();

    // Handles one message: B_QUIT_REQUESTED by QuitRequested()/Quit(), everything else by the
    // target handler's MessageReceived. Runs on the looper's thread, locked.
    virtual void DispatchMessage(BMessage* message, BHandler* handler);

    thread_id Thread() const;
    // The looper whose thread is the calling thread (the application on the main thread), or null.
    static BLooper* LooperForThread(thread_id thread);

    void AddHandler(BHandler* handler);
    bool RemoveHandler(BHandler* handler);

    // The message now being handled, or null (valid during DispatchMessage only).
    BMessage* CurrentMessage() const;

  protected:
    // The looper's machinery: queue, lock, thread. Owned; shared with the live-looper registry so
    // that Lock() on a looper that has just gone fails instead of touching freed memory.
    std::shared_ptr<kit_internal::LooperCore> core_;
};
