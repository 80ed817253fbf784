#pragma once
// Something that sends a message to a target when it is used (a control, a menu item).

#include <memory>

#include "platform/appkit/BMessage.h"
#include "platform/support/SupportDefs.h"

class BHandler;
class BLooper;

class BInvoker {
  public:
    BInvoker() = default;
    // Takes ownership of `message` (may be null: nothing is sent).
    explicit BInvoker(BMessage* message) : message_(message) {}
    virtual ~BInvoker() = default;

    void SetMessage(BMessage* message) { message_.reset(message); }  // takes ownership
    BMessage* Message() const { return message_.get(); }
    uint32 Command() const { return message_ ? message_->what : 0; }

    // The handler (and its looper) that receives the message; by default the invoker's window.
    status_t SetTarget(BHandler* handler, BLooper* looper = nullptr);
    BHandler* Target(BLooper** looper = nullptr) const;

    // Posts a copy of `message` (or of the invoker's own message when null) to the target.
    // B_BAD_VALUE when there is no message or no target.
    virtual status_t Invoke(BMessage* message = nullptr);

  protected:
    // The target used when none was set (a control: its window).
    virtual BHandler* DefaultTarget() const { return nullptr; }

  private:
    std::unique_ptr<BMessage> message_;
    BHandler* target_ = nullptr;        // not owned
    BLooper* target_looper_ = nullptr;  // not owned
};
