// Kit threads: spawned suspended, resumed, waited for, named.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/memory/Discard.h"
#include "platform/support/OS.h"

namespace {

// Starts threads through the kit's calls and checks what those calls answer before the resume,
// after it and after the wait. record() runs inside the new thread and writes what it sees into a
// Probe on the test's stack, so a test has to wait for the thread before its Probe goes out of
// scope. Ids must be distinct and positive even for threads that std::thread made. The last test
// queues objects to be freed on another thread, then blocks until the queue is empty before it
// reads what their destructors noted.
struct Probe {
    std::atomic<bool> ran{false};
    std::atomic<thread_id> seen_id{0};
    std::string seen_name;
};

int32 record(void* data)
{
    auto* probe = static_cast<Probe*>(data);
    probe->seen_id = find_thread(nullptr);
    probe->seen_name = get_thread_name(find_thread(nullptr));
    // Set last: a reader that sees true also sees the id and the plain string stored before it.
    probe->ran = true;
    return 42;
}

TEST(ThreadTest, SpawnsSuspendedRunsOnResumeAndGivesItsExitValue)
{
    Probe probe;
    const thread_id id =
        spawn_thread(record, "a kit thread with a rather long name", B_NORMAL_PRIORITY, &probe);
    ASSERT_GT(id, 0);
    EXPECT_FALSE(probe.ran) << "suspended until resumed";
    EXPECT_EQ(find_thread("a kit thread with a rather long name"), id) << "the name is kept whole";
    EXPECT_EQ(get_thread_name(id), "a kit thread with a rather long name");

    ASSERT_EQ(resume_thread(id), B_OK);
    EXPECT_EQ(resume_thread(id), B_BAD_THREAD_ID) << "already resumed";
    status_t exit_value = 0;
    ASSERT_EQ(wait_for_thread(id, &exit_value), B_OK);
    EXPECT_EQ(exit_value, 42);
    EXPECT_TRUE(probe.ran);
    EXPECT_EQ(probe.seen_id, id) << "find_thread(nullptr) inside is the spawned id";
    EXPECT_EQ(probe.seen_name, "a kit thread with a rather long name");

    // The first wait uses the thread up: its id, its name and the lookup by name are all gone from
    // here on.
    EXPECT_EQ(wait_for_thread(id, &exit_value), B_BAD_THREAD_ID) << "already waited for";
    EXPECT_EQ(find_thread("a kit thread with a rather long name"), B_NAME_NOT_FOUND);
    EXPECT_EQ(get_thread_name(id), "");
}

TEST(ThreadTest, WaitingResumesAThreadThatWasNeverResumed)
{
    Probe probe;
    // Nothing resumes this thread, so the wait itself must start it or the test would hang.
    const thread_id id = spawn_thread(record, "never resumed", B_LOW_PRIORITY, &probe);
    ASSERT_GT(id, 0);
    status_t exit_value = 0;
    ASSERT_EQ(wait_for_thread(id, &exit_value), B_OK);
    EXPECT_TRUE(probe.ran);
    EXPECT_EQ(exit_value, 42);
}

TEST(ThreadTest, RejectsUnknownIdsAndWaitingForItself)
{
    EXPECT_EQ(resume_thread(987654321), B_BAD_THREAD_ID);
    EXPECT_EQ(wait_for_thread(987654321, nullptr), B_BAD_THREAD_ID);
    EXPECT_EQ(wait_for_thread(find_thread(nullptr), nullptr), B_BAD_VALUE);
    EXPECT_EQ(find_thread("no thread has this name"), B_NAME_NOT_FOUND);

    // A thread waiting for itself is told so instead of hanging.
    struct Self {
        static int32 run(void*)
        {
            // The answer travels out as the exit value, 1 for the refusal that is expected, and is
            // checked after the outer wait.
            return wait_for_thread(find_thread(nullptr), nullptr) == B_BAD_VALUE ? 1 : 0;
        }
    };
    const thread_id id = spawn_thread(Self::run, "self waiter", B_NORMAL_PRIORITY, nullptr);
    status_t result = 0;
    ASSERT_EQ(wait_for_thread(id, &result), B_OK);
    EXPECT_EQ(result, 1);
}

TEST(ThreadTest, EveryThreadHasItsOwnIdKitMadeOrNot)
{
    // Sized before the threads start: each one writes only its own element, so no lock is needed.
    std::vector<thread_id> ids(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&ids, i] { ids[i] = find_thread(nullptr); });
    for (std::thread& t : threads)
        t.join();
    std::set<thread_id> distinct(ids.begin(), ids.end());
    // Four ids and the caller's make 5 only if none repeats. A thread may end before the next
    // begins, so this also catches an id given out twice.
    distinct.insert(find_thread(nullptr));
    EXPECT_EQ(distinct.size(), 5u);
    for (thread_id id : distinct)
        EXPECT_GT(id, 0);
    EXPECT_EQ(find_thread(nullptr), find_thread(nullptr)) << "stable for the calling thread";
}

TEST(ThreadTest, TimeMovesForwardAcrossASnooze)
{
    const bigtime_t before = system_time();
    ASSERT_EQ(snooze(2000), B_OK);
    // Only a lower bound, as a busy machine may wake the thread late.
    EXPECT_GE(system_time() - before, 2000);
}

TEST(DiscardTest, FreesInOrderOnAThreadOfItsOwn)
{
    struct Noted {
        std::mutex lock;
        std::vector<int> order;             // guarded by lock
        std::set<std::thread::id> threads;  // guarded by lock
    };
    // Shared by the test, the Things and the queued function, so it lives until the last of them
    // is gone.
    auto noted = std::make_shared<Noted>();
    struct Thing {
        Thing(std::shared_ptr<Noted> to, int n) : noted(std::move(to)), number(n) {}
        ~Thing()
        {
            std::lock_guard<std::mutex> guard(noted->lock);
            noted->order.push_back(number);
            noted->threads.insert(std::this_thread::get_id());
        }
        std::shared_ptr<Noted> noted;
        int number;
    };
    for (int n = 0; n < 5; ++n)
        Discard(std::make_unique<Thing>(noted, n));
    DiscardLater([noted] {
        std::lock_guard<std::mutex> guard(noted->lock);
        noted->order.push_back(5);
    });
    WaitForDiscards();
    std::lock_guard<std::mutex> guard(noted->lock);
    EXPECT_EQ(noted->order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(noted->threads.size(), 1u);
    EXPECT_NE(*noted->threads.begin(), std::this_thread::get_id());
}

}  // namespace
