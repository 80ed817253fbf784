/*
 * Puts the kit's thread calls on top of ThreadRegistry, which holds the records, the ids and the
 * waiting, and builds the clock and the sleep directly on POSIX. A spawned thread stays parked
 * until resume_thread or wait_for_thread releases it, and lowers its own priority just before it
 * runs the caller's function.
 */
#include "platform/support/OS.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include <cerrno>

#include "platform/support/internal/ThreadRegistry.h"

using kit_internal::ThreadRegistry;

thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data)
{
    if (func == nullptr)
        return B_BAD_VALUE;
    if (ThreadRegistry::SpawnsRefused())
        return B_NO_MEMORY;
    // A thread below the normal priority is niced by the difference, so the windows' threads
    // are served first when the cores are busy.
    const int lower_by = std::min(std::max(B_NORMAL_PRIORITY - priority, 0), 19);
    // Priority 5 gives 10 - 5 = 5 nice steps, 15 gives 0. The final false keeps the record after
    // the return, so wait_for_thread can still collect the exit value.
    return ThreadRegistry::Spawn(
        name,
        [func, data, lower_by] {
            if (lower_by > 0) {
                // -1 is a valid nice value as well as the error return, so only errno, cleared
                // first, tells them apart.
                errno = 0;
                const int nice_now = getpriority(PRIO_PROCESS, 0);
                if (errno == 0)
                    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice_now + lower_by);
            }
            return func(data);
        },
        false);
}

status_t resume_thread(thread_id thread)
{
    return ThreadRegistry::Resume(thread);
}

status_t wait_for_thread(thread_id thread, status_t* exit_value)
{
    return ThreadRegistry::Wait(thread, exit_value);
}

thread_id find_thread(const char* name)
{
    return ThreadRegistry::Find(name);
}

std::string get_thread_name(thread_id thread)
{
    return ThreadRegistry::NameOf(thread);
}

bigtime_t system_time()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<bigtime_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

status_t snooze(bigtime_t microseconds)
{
    if (microseconds <= 0)
        return B_OK;
    timespec left{static_cast<time_t>(microseconds / 1000000),
                  static_cast<long>((microseconds % 1000000) * 1000)};
    // nanosleep writes the unslept rest back into left, so a signal does not make the sleep start
    // over.
    while (nanosleep(&left, &left) != 0) {
        if (errno != EINTR)
            return B_ERROR;
    }
    return B_OK;
}
