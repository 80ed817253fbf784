#pragma once
// How the kit's core waits and wakes where the GUI thread may be the one waiting, without
// knowing the GUI.
//
// A looper's quitter on the GUI thread keeps the GUI's events going while it waits for the
// looper's end (the looper may need the GUI to get there, e.g. for an alert), and a looper's or a
// thread's end wakes such a wait. The core (loopers, kit threads) links no Qt: the GUI side
// installs these hooks when it creates the GUI (EnsureGuiApplication). Until then there is no GUI
// thread to keep running, so the core's waits block plainly and its wakes do nothing.
//
// Threads: InstallGuiWaitHooks on the main thread, the others from any thread. The hooks are an
// atomic pointer to a table that lives as long as the process; no lock.

#include <functional>

namespace kit_internal {

struct GuiWaitHooks {
    // Any thread. True on the GUI thread.
    bool (*is_gui_thread)();
    // GUI thread. Blocks until `done()` holds, handling the GUI's events meanwhile.
    void (*wait_running_gui)(const std::function<bool()>& done);
    // Any thread. A wait_running_gui under way checks its condition again at once.
    void (*wake_gui_waits)();
};

// `hooks` is not owned and must outlive every kit thread. Installing again replaces the table.
void InstallGuiWaitHooks(const GuiWaitHooks* hooks);

// The installed table, or nullptr while there is no GUI.
const GuiWaitHooks* InstalledGuiWaitHooks();

// Any thread. Wakes the GUI thread's waits, if there is a GUI.
void WakeGuiWaitsIfAny();

}  // namespace kit_internal
