#include "search/run/ThreadStarter.h"

#include <pthread.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <string>

using trovex::run::default_thread_starter;
using trovex::run::ThreadStarter;

namespace {

struct Seen {
    std::string name;
    int nice = 0;
};

Seen run_named(const char* name, ThreadStarter::Priority priority)
{
    Seen seen;
    std::unique_ptr<ThreadStarter::Thread> thread =
        default_thread_starter().Start(name, priority, [&seen] {
            char os_name[16] = {};
            pthread_getname_np(pthread_self(), os_name, sizeof os_name);
            seen.name = os_name;
            errno = 0;
            seen.nice = getpriority(PRIO_PROCESS, 0);
        });
    EXPECT_NE(thread, nullptr);
    if (thread)
        thread->Join();  // the body's writes are seen after it
    return seen;
}

}  // namespace

// The default threads carry their name as far as the system keeps it, and the workers' priority
// lies one step below the starting thread's.
TEST(ThreadStarterTest, DefaultThreadsAreNamedAndTheWorkersYield)
{
    errno = 0;
    const int own_nice = getpriority(PRIO_PROCESS, 0);
    const Seen search = run_named("Trovex Search Thread", ThreadStarter::Priority::kNormal);
    EXPECT_EQ(search.name, "Trovex Search T");
    EXPECT_EQ(search.nice, own_nice);
    const Seen worker = run_named("Trovex Search Worker", ThreadStarter::Priority::kBelowWindows);
    EXPECT_EQ(worker.name, "Trovex Search W");
    EXPECT_EQ(worker.nice, std::min(own_nice + 1, 19));
}

// A thread never joined is joined by its handle's end, so the body has run when it is gone.
TEST(ThreadStarterTest, DroppingAHandleJoinsItsThread)
{
    std::atomic<bool> ran{false};
    default_thread_starter().Start("dropped", ThreadStarter::Priority::kNormal,
                                   [&ran] { ran = true; });
    EXPECT_TRUE(ran);
}
