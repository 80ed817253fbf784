#pragma once
// Kit threads: the ones spawn_thread makes and the loopers' own. Each has an id, a kit name kept
// whole, and a completion record that wait_for_thread (or a quitting looper's caller) waits on.
// Threads are detached at the OS level; nothing is ever left joinable at process exit.

#include <functional>
#include <string>

#include "platform/support/OS.h"
#include "platform/support/SupportDefs.h"

namespace kit_internal {

class ThreadRegistry {
  public:
    // Creates a suspended thread that runs `body` once resumed. With `forget_on_exit` the record
    // goes away when the body returns (looper threads: nobody waits for them by id). Returns the
    // id, or B_NO_MEMORY when the system could not make a thread.
    static thread_id Spawn(const char* name, std::function<int32()> body, bool forget_on_exit);
    static status_t Resume(thread_id thread);
    static status_t Wait(thread_id thread, status_t* exit_value);
    // True once `thread` has returned from its body, or when it is no kit thread at all. Unlike
    // Wait it takes nothing, so it also serves threads that are forgotten on exit.
    static bool HasReturned(thread_id thread);
    // Blocks until HasReturned(thread). Not for the thread itself.
    static void WaitReturned(thread_id thread);

    // The calling thread's id; threads the kit did not make get one on first use.
    static thread_id Current();
    // A live (not yet returned) kit thread named `name`, or B_NAME_NOT_FOUND.
    static thread_id Find(const char* name);
    static std::string NameOf(thread_id thread);

    // Gives the calling thread (the main thread, running the application's looper) a kit name,
    // until Unname.
    static void NameCurrent(const char* name);
    static void UnnameCurrent();

    // Tests: while refused, spawn_thread fails as it does when the system makes no thread
    // (loopers still get theirs).
    static void RefuseSpawns(bool refused);
    static bool SpawnsRefused();
};

}  // namespace kit_internal
