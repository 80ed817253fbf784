#include "platform/interface/internal/GuiQueue.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStyleFactory>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/interface/internal/KitUnits.h"
#include "platform/support/internal/GuiWaitHooks.h"

namespace kit_internal {
namespace {

// How long one pass of the queue may keep the GUI from its other events.
constexpr qint64 kSliceMs = 8;

// Runs one action on the GUI thread for every event posted to it. A plain event, which Qt frees
// itself and the action never looks at, rather than a queued Qt call, whose slot object is made
// on the posting thread and read on the GUI thread by Qt's inline code compiled into ours: the
// thread checker cannot see Qt's queue ordering the two. What the action needs it takes under
// GuiState's mutex, which the checker does see.
class Pump : public QObject {
  public:
    explicit Pump(void (*action)()) : action_(action) {}
    static void Post(Pump* pump) { QCoreApplication::postEvent(pump, new QEvent(event_type())); }

  protected:
    void customEvent(QEvent*) override { action_(); }  // the event itself is not looked at

  private:
    static QEvent::Type event_type()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    void (*const action_)();
};

struct GuiState {
    std::mutex mutex;
    std::deque<std::function<void()>> queue;  // guarded by mutex
    bool pass_scheduled = false;              // guarded by mutex
    // Set once on the GUI thread; read under mutex. Never deleted: posts may still name them at
    // exit.
    Pump* pump = nullptr;           // runs a pass of the queue
    Pump* tick_pump = nullptr;      // arms the tick timer
    Pump* call_pump = nullptr;      // runs the calls of PostGuiCall
    std::vector<void (*)()> calls;  // guarded by mutex
};

GuiState& state()
{
    static GuiState* instance = new GuiState;  // outlives every kit thread
    return *instance;
}

std::atomic<bool> tick_due{false};

// GUI thread only.
std::map<int, TickHook>& tick_hooks()
{
    static auto* hooks = new std::map<int, TickHook>;
    return *hooks;
}
int next_hook_id = 1;
QTimer* tick_timer = nullptr;
// When the last tick ran (GUI thread only); a tick asked for after a quiet spell runs at once.
std::chrono::steady_clock::time_point last_tick;
bool draining = false;  // GUI thread only

// The WaitRunningGui calls under way on the GUI thread, innermost last (GUI thread only).
struct GuiWait {
    const std::function<bool()>* done;
    QEventLoop* loop;
};
std::vector<GuiWait>& gui_waits()
{
    static auto* waits = new std::vector<GuiWait>;
    return *waits;
}

void run_pass();
void arm_tick_timer();

// Called with the mutex held.
void schedule_pass_locked(GuiState& s)
{
    if (s.pass_scheduled || s.pump == nullptr)
        return;
    s.pass_scheduled = true;
    Pump::Post(s.pump);
}

// Runs one queued closure; false when the queue was empty.
bool run_one()
{
    std::function<void()> fn;
    {
        GuiState& s = state();
        std::lock_guard<std::mutex> guard(s.mutex);
        if (s.queue.empty())
            return false;
        fn = std::move(s.queue.front());
        s.queue.pop_front();
    }
    fn();
    return true;
}

void run_pass()
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        {
            GuiState& s = state();
            std::lock_guard<std::mutex> guard(s.mutex);
            if (s.queue.empty()) {
                s.pass_scheduled = false;
                return;
            }
            if (clock.elapsed() >= kSliceMs) {
                // Let input and painting in, then carry on.
                Pump::Post(s.pump);
                return;
            }
        }
        run_one();
    }
}

void run_all_queued()
{
    while (run_one()) {
    }
}

void run_tick_hooks()
{
    std::vector<int> ids;
    for (const auto& [id, hook] : tick_hooks())
        ids.push_back(id);
    for (int id : ids) {
        // A hook may remove others (a mirror destroyed by an earlier one): look each up afresh.
        auto it = tick_hooks().find(id);
        if (it != tick_hooks().end()) {
            TickHook hook = it->second;
            hook();
        }
    }
}

void run_tick()
{
    last_tick = std::chrono::steady_clock::now();
    tick_due.store(false);
    run_all_queued();  // batches apply after the updates posted before them
    run_tick_hooks();
}

// Ticks stay at least kGuiTickMs apart, but the first change after a quiet spell shows at once
// rather than a tick later (the first rows of a search, the last ones at its end).
void arm_tick_timer()
{
    if (tick_timer == nullptr || tick_timer->isActive())
        return;
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - last_tick)
                           .count();
    tick_timer->start(static_cast<int>(std::clamp<long long>(kGuiTickMs - since, 0, kGuiTickMs)));
}

void run_tick_now()
{
    if (tick_timer != nullptr)
        tick_timer->stop();
    run_tick();
}

void check_gui_waits()
{
    for (const GuiWait& wait : gui_waits()) {
        if ((*wait.done)())
            wait.loop->quit();
    }
}

void run_calls()
{
    std::vector<void (*)()> calls;
    {
        GuiState& s = state();
        std::lock_guard<std::mutex> guard(s.mutex);
        calls.swap(s.calls);
    }
    for (void (*fn)() : calls)
        fn();
}

bool is_main_thread()
{
    return syscall(SYS_gettid) == getpid();
}

}  // namespace

void PostToGui(std::function<void()> fn)
{
    GuiState& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.queue.push_back(std::move(fn));
    schedule_pass_locked(s);
}

void PostGuiCall(void (*fn)())
{
    GuiState& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (s.call_pump == nullptr) {
        // Before the GUI side is set up: Qt's own queue, handled once its loop runs.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, fn, Qt::QueuedConnection);
        return;
    }
    s.calls.push_back(fn);
    Pump::Post(s.call_pump);
}

bool IsGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr)
        return QThread::currentThread() == app->thread();
    return is_main_thread();
}

void EnsureGuiApplication()
{
    if (QApplication::instance() == nullptr) {
        if (!is_main_thread())
            return;  // the GUI belongs to the main thread; it will be made there
        static int argc = 1;
        static char program[] = "trovex";
        static char* argv[] = {program, nullptr};
        // Lives as long as the process: the kit's widgets and timers hang off it.
        new QApplication(argc, argv);
        if (QStyle* style = QStyleFactory::create("Fusion"))
            QApplication::setStyle(style);  // the application takes the style
        QApplication::setFont(KitFont());
        QApplication::setQuitOnLastWindowClosed(false);
    }
    // From now on a looper's quitter on the GUI thread keeps the GUI going while it waits.
    static constexpr GuiWaitHooks gui_wait_hooks{&IsGuiThread, &WaitRunningGui, &WakeGuiWaits};
    InstallGuiWaitHooks(&gui_wait_hooks);
    if (!IsGuiThread())
        return;
    GuiState& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (s.pump != nullptr)
        return;
    s.pump = new Pump(&run_pass);
    s.tick_pump = new Pump(&arm_tick_timer);
    s.call_pump = new Pump(&run_calls);
    tick_timer = new QTimer(s.pump);
    tick_timer->setSingleShot(true);
    QObject::connect(tick_timer, &QTimer::timeout, &run_tick);
    if (!s.queue.empty())
        schedule_pass_locked(s);
    if (tick_due.load())
        arm_tick_timer();
}

int AddTickHook(TickHook hook)
{
    const int id = next_hook_id++;
    tick_hooks()[id] = std::move(hook);
    return id;
}

void RemoveTickHook(int id)
{
    tick_hooks().erase(id);
}

void RequestTick()
{
    if (tick_due.exchange(true))
        return;
    GuiState& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (s.pump != nullptr)
        Pump::Post(s.tick_pump);
}

void RequestTickNow()
{
    tick_due.store(true);
    PostGuiCall(&run_tick_now);
}

void WakeGuiWaits()
{
    PostGuiCall(&check_gui_waits);
}

bool IsDrainingGui()
{
    return draining;
}

void DrainGui()
{
    if (!IsGuiThread())
        return;
    const bool was_draining = draining;
    draining = true;
    struct Restore {
        bool value;
        ~Restore() { draining = value; }
    } restore{was_draining};
    for (;;) {
        run_all_queued();
        run_tick_hooks();
        GuiState& s = state();
        std::lock_guard<std::mutex> guard(s.mutex);
        if (s.queue.empty())
            return;
    }
}

void WaitRunningGui(const std::function<bool()>& done)
{
    if (done())
        return;
    if (IsGuiThread() && QCoreApplication::instance() != nullptr) {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(2);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        poll.start();
        gui_waits().push_back({&done, &loop});
        loop.exec();
        gui_waits().pop_back();
        return;
    }
    while (!done())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace kit_internal
