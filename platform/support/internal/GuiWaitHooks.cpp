/*
 * Keeps the hook table in one atomic pointer; the release store pairs with the acquire load, so a
 * thread that sees the pointer also sees the table's contents.
 */
#include "platform/support/internal/GuiWaitHooks.h"

#include <atomic>

namespace kit_internal {

namespace {
std::atomic<const GuiWaitHooks*> installed{nullptr};
}  // namespace

void InstallGuiWaitHooks(const GuiWaitHooks* hooks)
{
    installed.store(hooks, std::memory_order_release);
}

const GuiWaitHooks* InstalledGuiWaitHooks()
{
    return installed.load(std::memory_order_acquire);
}

void WakeGuiWaitsIfAny()
{
    if (const GuiWaitHooks* hooks = InstalledGuiWaitHooks())
        hooks->wake_gui_waits();
}

}  // namespace kit_internal
