#pragma once
// The one ordered path from kit threads to the GUI thread, and the GUI tick.
//
// Every closure posted here runs on the GUI thread, one at a time, in the order the PostToGui
// calls returned (so the posts of one thread run in that thread's program order). A closure
// captures values; it must never read kit state (that is guarded by window locks, which the GUI
// thread never takes).
//
// The GUI tick is a GUI-thread timer of kGuiTickMs that runs the registered tick hooks; the
// outline list uses it to apply its pending rows in one batch per tick. The timer only runs while
// someone asked for a tick, so an idle GUI costs nothing. kit_testing::FlushGui drains the queue
// and then runs every tick hook, until nothing is left.

#include <functional>

namespace kit_internal {

// Any thread. Queues `fn` for the GUI thread. Before the GUI exists (no QApplication yet) the
// closures wait and run, in order, once it does.
void PostToGui(std::function<void()> fn);

// Calls `fn` on the GUI thread soon, from any thread, in posting order with other such calls.
// Unlike a queued Qt call, the thread checker can follow the hand-over (see Pump in the .cpp).
void PostGuiCall(void (*fn)());

// True on the GUI thread (the main thread, which created the QApplication).
bool IsGuiThread();

// Creates the QApplication, the kit font and the queue's GUI-side pump if they do not exist yet.
// Main thread only.
void EnsureGuiApplication();

constexpr int kGuiTickMs = 25;
using TickHook = std::function<void()>;

// GUI thread. Registers a hook run on every tick (and by FlushGui); returns its id for removal.
int AddTickHook(TickHook hook);
void RemoveTickHook(int id);

// Any thread. Makes sure a tick comes within kGuiTickMs: at once when none ran for that long,
// otherwise kGuiTickMs after the last one. Cheap to call on every change (an atomic
// test when a tick is already due).
void RequestTick();

// Any thread. Runs a tick as soon as the GUI thread gets to it, without waiting out kGuiTickMs
// since the last one: for the end of a stream of changes, when no later change will come to be
// gathered with the last ones. The tick still applies in slices, as every tick does.
void RequestTickNow();

// Blocks the calling thread until `done()` holds. On the GUI thread the GUI's events keep being
// handled meanwhile (a window thread being waited for may need the GUI, e.g. for an alert);
// elsewhere it polls. `done` must be cheap and thread-safe. On the GUI thread `done` is checked
// every few milliseconds and whenever WakeGuiWaits is called.
void WaitRunningGui(const std::function<bool()>& done);

// Any thread. A WaitRunningGui on the GUI thread checks its condition again at once: for the
// change it waits for (a looper's end), so that it does not wait out its polling interval.
void WakeGuiWaits();

// GUI thread. Runs every queued closure, including those posted meanwhile, then every tick hook,
// and repeats until the queue stays empty. Used by kit_testing::FlushGui.
void DrainGui();

// GUI thread. True while DrainGui runs, so that a tick hook that paces itself (the outline list)
// applies everything it holds instead of waiting for a later tick.
bool IsDrainingGui();

}  // namespace kit_internal
