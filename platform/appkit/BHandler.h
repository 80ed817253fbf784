#pragma once
// Something that can receive messages. Every handler belongs to at most one looper, whose
// thread runs its MessageReceived.

#include <string>

#include "platform/support/SupportDefs.h"

class BLooper;
class BMessage;

class BHandler {
  public:
    explicit BHandler(const char* name = nullptr);
    virtual ~BHandler();
    BHandler(const BHandler&) = delete;
    BHandler& operator=(const BHandler&) = delete;

    // Called on the looper's thread, with the looper locked, for each message addressed here.
    // The default passes the message to the next handler (none by default), then drops it.
    virtual void MessageReceived(BMessage* message);

    // The looper this handler belongs to, or null.
    BLooper* Looper() const { return looper_; }
    const char* Name() const { return name_.c_str(); }
    void SetName(const char* name) { name_ = name ? name : ""; }

    // Locks this handler's looper from any thread; nests on the same thread. False when the
    // handler has no looper or the looper has gone.
    bool LockLooper();
    void UnlockLooper();

  protected:
    friend class BLooper;
    friend class BWindow;
    friend class BView;
    // Set by the looper when it adopts the handler; guarded by that looper's lock.
    BLooper* looper_ = nullptr;

  private:
    std::string name_;
};
