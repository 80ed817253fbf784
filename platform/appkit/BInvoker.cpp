/*
 * Works out where a message goes and queues a copy there. A set handler comes first, then a set
 * looper, then DefaultTarget(); Target() and Invoke() keep the same order. Invoke() uses the
 * target only as a registry key, never dereferencing it.
 */
#include "platform/appkit/BInvoker.h"

#include "platform/appkit/BHandler.h"
#include "platform/appkit/BLooper.h"
#include "platform/appkit/internal/LooperCore.h"

using kit_internal::LooperCore;
using kit_internal::LooperRegistry;

status_t BInvoker::SetTarget(BHandler* handler, BLooper* looper)
{
    // Passing null for both brings DefaultTarget() back into use.
    target_ = handler;
    target_looper_ = looper;
    return B_OK;
}

BHandler* BInvoker::Target(BLooper** looper) const
{
    BHandler* handler = target_ != nullptr ? target_ : target_looper_;
    if (handler == nullptr)
        handler = DefaultTarget();
    if (looper != nullptr)
        *looper =
            target_looper_ != nullptr ? target_looper_ : (handler ? handler->Looper() : nullptr);
    return handler;
}

status_t BInvoker::Invoke(BMessage* message)
{
    const BMessage* sent = message != nullptr ? message : message_.get();
    if (sent == nullptr)
        return B_BAD_VALUE;
    BHandler* handler = target_ != nullptr ? target_ : target_looper_;
    if (handler == nullptr)
        handler = DefaultTarget();
    if (handler == nullptr)
        return B_BAD_VALUE;
    // The registry, not the handler, says where it lives: a target may have gone meanwhile.
    std::shared_ptr<LooperCore> core =
        LooperRegistry::Find(target_looper_ != nullptr ? target_looper_ : handler);
    if (!core)
        return B_BAD_VALUE;
    // Null stands for the looper itself: BLooper::DispatchMessage turns it back into `this`, as
    // with PostMessage.
    const BHandler* addressed = core->Owner() == handler ? nullptr : handler;
    return core->Post(std::make_unique<BMessage>(*sent), addressed) ? B_OK : B_BAD_VALUE;
}
