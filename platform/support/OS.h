#pragma once
// Threads and time.

#include <string>

#include "platform/support/SupportDefs.h"

using thread_id = int32;
using thread_func = int32 (*)(void* data);

constexpr int32 B_LOW_PRIORITY = 5;
constexpr int32 B_NORMAL_PRIORITY = 10;
constexpr int32 B_DISPLAY_PRIORITY = 15;

// Creates a thread that runs `func(data)`, suspended until resume_thread. The name is kept whole
// by the kit (find_thread, get_thread_name) and given, cut to what the system allows, to the OS
// thread. Returns the new thread's id (> 0), or B_NO_MEMORY when no thread could be created.
// A priority below B_NORMAL_PRIORITY makes the thread yield to normal ones (on Linux it is niced
// by the difference); higher ones run as normal.
thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data);

// Lets a thread made by spawn_thread run. B_BAD_THREAD_ID for an unknown or already resumed id.
status_t resume_thread(thread_id thread);

// Waits until the thread has returned and gives its return value. A thread that was never
// resumed is resumed first. B_BAD_THREAD_ID for an unknown id (including one already waited for);
// B_BAD_VALUE when a thread waits for itself.
status_t wait_for_thread(thread_id thread, status_t* exit_value);

// With a null name: the calling thread's id (every thread has one, kit-made or not). With a name:
// the id of a live kit thread of that name (spawned threads and loopers), or B_NAME_NOT_FOUND.
thread_id find_thread(const char* name);

// The kit name of a live thread, or "" when unknown.
std::string get_thread_name(thread_id thread);

// Microseconds since an arbitrary fixed point; never goes backwards.
bigtime_t system_time();
// Sleeps the calling thread.
status_t snooze(bigtime_t microseconds);
