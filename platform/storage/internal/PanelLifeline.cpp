/*
 * Counts pins under one mutex, so that WindowGone() can first refuse new ones and then sleep until
 * the last Unpin() brings the count to zero.
 */
#include "platform/storage/internal/PanelLifeline.h"

namespace kit_internal {

bool PanelLifeline::Pin()
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (!alive_)
        return false;
    ++pins_;
    return true;
}

void PanelLifeline::Unpin()
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (--pins_ == 0)
        unpinned_.notify_all();
}

void PanelLifeline::WindowGone()
{
    std::unique_lock<std::mutex> guard(mutex_);
    alive_ = false;
    unpinned_.wait(guard, [this] { return pins_ == 0; });
}

}  // namespace kit_internal
