/*
 * Sorts one input message by its token: the window's own slot token sends it to the window, any
 * other goes to the view handler.
 */
#include "platform/interface/internal/WindowAccess.h"

#include "platform/interface/BWindow.h"
#include "platform/interface/internal/MirrorSlot.h"

namespace kit_internal {

void WindowAccess::DeliverInput(BLooper* looper, uint64 token, BMessage* input)
{
    auto* window = dynamic_cast<BWindow*>(looper);
    if (window == nullptr)
        return;
    if (token == window->slot_->Token())
        window->HandleWindowInput(input);
    else
        window->HandleViewInput(token, input);
}

}  // namespace kit_internal
