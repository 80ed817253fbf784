/*
 * Drives the application's LooperCore from Qt's event loop in short passes. Schedule queues one
 * pass on the GUI thread; the pass handles messages until its time is up, the queue is empty or
 * the lock is taken, and then arranges the next pass if one is needed. Run supplies the event
 * loop, and a quit check ends it when quitting is set and no window is left.
 */
#include "platform/appkit/internal/AppDispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <mutex>

#include "platform/appkit/internal/AppLink.h"
#include "platform/appkit/internal/LooperCore.h"
#include "platform/interface/internal/GuiQueue.h"

namespace kit_internal {
namespace {

// How long one pass may keep the GUI from its other events, and how soon a pass that found the
// application locked by another thread tries again.
constexpr qint64 kSliceMs = 8;
constexpr int kBusyRetryMs = 2;

std::mutex core_mutex;
std::shared_ptr<LooperCore> app_core;  // guarded by core_mutex

std::atomic<bool> pass_scheduled{false};
std::atomic<bool> quitting{false};

// GUI thread only.
int hold_depth = 0;
bool dispatching = false;
QEventLoop* run_loop = nullptr;

std::shared_ptr<LooperCore> current_core()
{
    std::lock_guard<std::mutex> guard(core_mutex);
    return app_core;
}

void check_quit()
{
    if (run_loop != nullptr && quitting.load() && AppLink::CountWindows() == 0)
        run_loop->quit();
}

void run_pass()
{
    // Cleared before any work, so a message posted during this pass can schedule another one;
    // clearing it at the end could lose that wake-up.
    pass_scheduled.store(false);
    std::shared_ptr<LooperCore> core = current_core();
    // Nothing is lost by leaving early: Run and Release schedule a pass themselves, and the outer
    // pass looks for pending messages when its handler returns.
    if (!core || run_loop == nullptr || hold_depth > 0 || dispatching)
        return;
    dispatching = true;
    QElapsedTimer clock;
    clock.start();
    bool busy = false;
    // The clock is read between messages, so one slow handler can overrun the 8 ms.
    while (clock.elapsed() < kSliceMs) {
        if (!core->DispatchNext(true, &busy))
            break;
    }
    dispatching = false;
    // A locked application is retried by timer, since rescheduling at once would spin until the
    // other thread lets go.
    if (busy)
        QTimer::singleShot(kBusyRetryMs, QCoreApplication::instance(),
                           [] { AppDispatch::Schedule(); });
    else if (core->HasPending())
        AppDispatch::Schedule();
    check_quit();
}

}  // namespace

void AppDispatch::Attach(std::shared_ptr<LooperCore> core)
{
    std::lock_guard<std::mutex> guard(core_mutex);
    app_core = std::move(core);
    quitting.store(false);
}

void AppDispatch::Detach()
{
    std::lock_guard<std::mutex> guard(core_mutex);
    app_core.reset();
}

void AppDispatch::Schedule()
{
    QCoreApplication* app = QCoreApplication::instance();
    // The application is tested first, so the flag is not set when no pass can be posted to clear
    // it. Of several callers, only the one that turns the flag from false to true posts.
    if (app == nullptr || pass_scheduled.exchange(true))
        return;
    PostGuiCall(&run_pass);
}

void AppDispatch::Hold()
{
    ++hold_depth;
}

void AppDispatch::Release()
{
    if (--hold_depth == 0)
        Schedule();
}

void AppDispatch::Run()
{
    QEventLoop loop;
    QEventLoop* outer = run_loop;
    run_loop = &loop;
    Schedule();
    check_quit();
    // Tested here as well because quitting a QEventLoop before exec has no effect; without this, a
    // loop whose end condition already holds would start and wait.
    if (!(quitting.load() && AppLink::CountWindows() == 0))
        loop.exec();
    run_loop = outer;
    quitting.store(false);
}

bool AppDispatch::Running()
{
    return run_loop != nullptr;
}

void AppDispatch::SetQuitting(bool value)
{
    quitting.store(value);
    RequestQuitCheck();
}

void AppDispatch::RequestQuitCheck()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr)
        PostGuiCall(&check_quit);
}

}  // namespace kit_internal
