#include "platform/appkit/BLooper.h"

#include "platform/appkit/AppDefs.h"
#include "platform/appkit/internal/LooperCore.h"

using kit_internal::LooperCore;
using kit_internal::LooperRegistry;

BLooper::BLooper(const char* name) : BHandler(name), core_(std::make_shared<LooperCore>(this))
{
    looper_ = this;
    LooperRegistry::Set(this, core_);
}

BLooper::~BLooper()
{
    core_->OwnerDestroyed();
    if (core_->HasThread() && !core_->OnLoopThread() && !core_->HasEnded()) {
        // Deleted from another thread while running: stop the loop (which now will not delete
        // this object again) and wait for it.
        core_->RequestQuit();
        core_->UnlockAll();
        core_->WaitUntilEnded();
    } else if (core_->OnLoopThread()) {
        core_->RequestQuit();
    }
    core_->MarkGone();
    LooperRegistry::EraseAllOf(core_.get());
}

status_t BLooper::PostMessage(uint32 command)
{
    BMessage message(command);
    return PostMessage(&message, nullptr);
}

status_t BLooper::PostMessage(const BMessage* message, BHandler* handler)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    // `this` may be a looper that has already gone: ask the registry before touching members.
    std::shared_ptr<LooperCore> core = LooperRegistry::Find(this);
    if (!core)
        return B_BAD_VALUE;
    const BHandler* target = handler == this ? nullptr : handler;
    return core->Post(std::make_unique<BMessage>(*message), target) ? B_OK : B_BAD_VALUE;
}

bool BLooper::Lock()
{
    std::shared_ptr<LooperCore> core = LooperRegistry::Find(this);
    return core && core->Lock();
}

void BLooper::Unlock()
{
    core_->Unlock();
}

bool BLooper::IsLocked() const
{
    return core_->IsLockedByCaller();
}

thread_id BLooper::Run()
{
    if (!core_->StartThread(Name()))
        return B_NO_MEMORY;
    return core_->Thread();
}

void BLooper::Quit()
{
    std::shared_ptr<LooperCore> core = core_;  // outlives `this`
    if (!core->HasThread()) {
        // Never run: end it here, on the calling thread, which holds the lock.
        core->MarkGone();
        delete this;
        core->UnlockAll();
        return;
    }
    core->RequestQuit();
    if (core->OnLoopThread())
        return;  // the loop deletes the looper once the current message is done
    // Gone before the lock is given up, so no other thread can slip in between: the loop's own
    // teardown is the only one still to take it.
    core->MarkGone();
    core->UnlockAll();
    core->WaitUntilEnded();
}

bool BLooper::QuitRequested()
{
    return true;
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
    if (handler == nullptr)
        handler = this;
    if (message->what == B_QUIT_REQUESTED && handler == this) {
        if (QuitRequested())
            Quit();
        return;
    }
    handler->MessageReceived(message);
}

thread_id BLooper::Thread() const
{
    return core_->Thread();
}

BLooper* BLooper::LooperForThread(thread_id thread)
{
    return LooperRegistry::LooperOfThread(thread);
}

void BLooper::AddHandler(BHandler* handler)
{
    if (handler == nullptr || handler == this)
        return;
    handler->looper_ = this;
    LooperRegistry::Set(handler, core_);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
    if (handler == nullptr || handler == this || handler->looper_ != this)
        return false;
    LooperRegistry::Erase(handler);
    handler->looper_ = nullptr;
    return true;
}

BMessage* BLooper::CurrentMessage() const
{
    return core_->CurrentMessage();
}
