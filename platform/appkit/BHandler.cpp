#include "platform/appkit/BHandler.h"

#include "platform/appkit/BLooper.h"
#include "platform/appkit/internal/LooperCore.h"

using kit_internal::LooperRegistry;

BHandler::BHandler(const char* name) : name_(name ? name : "") {}

BHandler::~BHandler()
{
    LooperRegistry::Erase(this);
}

void BHandler::MessageReceived(BMessage* /*message*/) {}

bool BHandler::LockLooper()
{
    // Only the registry is consulted before the lock is held: this handler's looper may be gone.
    std::shared_ptr<kit_internal::LooperCore> core = LooperRegistry::Find(this);
    if (!core || !core->Lock())
        return false;
    if (LooperRegistry::Find(this) != core) {  // moved to another looper meanwhile
        core->Unlock();
        return false;
    }
    return true;
}

void BHandler::UnlockLooper()
{
    // Holding the lock keeps the looper (and so looper_) alive.
    if (looper_ != nullptr)
        looper_->Unlock();
}
