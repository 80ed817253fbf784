/*
 * Keeps process-wide links to the live windows and the application's looper core behind one mutex.
 * Windows enter and leave the list, and each removal runs the window-gone hook. Anything that
 * calls out, such as the hook or a post to the core, works on a copy taken under the mutex and
 * runs after its release, so it may call back into these methods.
 */
#include "platform/appkit/internal/AppLink.h"

#include <algorithm>
#include <mutex>

#include "platform/appkit/BMessage.h"
#include "platform/appkit/internal/LooperCore.h"

namespace kit_internal {
namespace {

struct LinkState {
    std::mutex mutex;
    std::vector<BWindow*> windows;            // guarded by mutex; not owned
    std::shared_ptr<LooperCore> application;  // guarded by mutex
    std::function<void()> window_gone;        // guarded by mutex
};

LinkState& link()
{
    static LinkState* state = new LinkState;  // window threads may end during exit
    return *state;
}

}  // namespace

void AppLink::AddWindow(BWindow* window)
{
    LinkState& s = link();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.windows.push_back(window);
}

// The window is off the list before the hook runs, so a hook that calls CountWindows sees the new
// count. The hook runs even if `window` was not listed.
void AppLink::RemoveWindow(BWindow* window)
{
    std::function<void()> hook;
    {
        LinkState& s = link();
        std::lock_guard<std::mutex> guard(s.mutex);
        s.windows.erase(std::remove(s.windows.begin(), s.windows.end(), window), s.windows.end());
        hook = s.window_gone;
    }
    if (hook)
        hook();
}

// Returns a snapshot; the pointers do not keep the windows alive.
std::vector<BWindow*> AppLink::Windows()
{
    LinkState& s = link();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.windows;
}

int32 AppLink::CountWindows()
{
    LinkState& s = link();
    std::lock_guard<std::mutex> guard(s.mutex);
    return static_cast<int32>(s.windows.size());
}

void AppLink::SetApplicationCore(std::shared_ptr<LooperCore> core)
{
    LinkState& s = link();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.application = std::move(core);
}

std::shared_ptr<LooperCore> AppLink::ApplicationCore()
{
    LinkState& s = link();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.application;
}

// Also false when the core refuses the message because it is quitting or has ended.
bool AppLink::PostToApplication(const BMessage& message)
{
    std::shared_ptr<LooperCore> core = ApplicationCore();
    return core && core->Post(std::make_unique<BMessage>(message), nullptr);
}

void AppLink::SetWindowGoneHook(std::function<void()> hook)
{
    LinkState& s = link();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.window_gone = std::move(hook);
}

}  // namespace kit_internal
