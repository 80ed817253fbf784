// Loopers: message order, the lock, handlers and the end of a looper.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/appkit/AppDefs.h"
#include "platform/appkit/BLooper.h"
#include "platform/testing/KitTesting.h"

namespace {

// Exercises a running looper from outside: messages are posted from one or more threads, and what
// the looper or an attached handler recorded is compared with what was sent. Each looper is made
// with new, started with Run, and ended either by Lock followed by Quit or by a quit request it
// accepts, after which the pointer must not be dereferenced. WaitForLooper stands between posting
// and checking, because PostMessage does not wait for the handler. Results cross threads through
// atomics or under a mutex.
constexpr uint32 kRecord = 'rcrd';

// Records every kRecord message's "source" and "n", and answers QuitRequested as told.
class RecordingLooper : public BLooper {
  public:
    explicit RecordingLooper(std::atomic<bool>* deleted = nullptr)
        : BLooper("recorder"), deleted_(deleted)
    {
    }
    ~RecordingLooper() override
    {
        if (deleted_ != nullptr)
            *deleted_ = true;
    }
    void MessageReceived(BMessage* message) override
    {
        if (message->what != kRecord) {
            BLooper::MessageReceived(message);
            return;
        }
        // A field that is missing leaves its -1 in place, so it can't pass for source 0 or n 0.
        int32 source = -1, n = -1;
        message->FindInt32("source", &source);
        message->FindInt32("n", &n);
        std::lock_guard<std::mutex> guard(mutex_);
        seen_.push_back({source, n});
        // Runs with mutex_ still held and after the message is recorded, so a callback that called
        // Seen_() would deadlock.
        if (on_message)
            on_message(message);
    }
    bool QuitRequested() override { return allow_quit.load(); }

    struct Seen {
        int32 source;
        int32 n;
    };
    // Returns a copy, so the caller can walk it without the mutex while the looper goes on
    // recording.
    std::vector<Seen> Seen_() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return seen_;
    }
    std::function<void(BMessage*)> on_message;  // set before Run
    std::atomic<bool> allow_quit{true};

  private:
    // May be null. Otherwise the flag must outlive the looper, as the destructor writes to it.
    std::atomic<bool>* deleted_;
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;  // guarded by mutex_
};

BMessage numbered(int32 source, int32 n)
{
    BMessage message(kRecord);
    message.AddInt32("source", source);
    message.AddInt32("n", n);
    return message;
}

class LooperTest : public testing::Test {
  protected:
    void SetUp() override { kit_testing::EnsureGui(); }
};

TEST_F(LooperTest, HandlesMessagesInPostingOrderFromEveryThread)
{
    auto* looper = new RecordingLooper;
    looper->Run();
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> posters;
    for (int source = 0; source < kThreads; ++source) {
        posters.emplace_back([looper, source] {
            for (int n = 0; n < kEach; ++n) {
                BMessage message = numbered(source, n);
                // A failed ASSERT leaves only this lambda, not the test; the count of seen
                // messages below then comes up short.
                ASSERT_EQ(looper->PostMessage(&message), B_OK);
            }
        });
    }
    for (std::thread& poster : posters)
        poster.join();
    ASSERT_TRUE(kit_testing::WaitForLooper(looper));

    // The next n expected from each source. Threads may interleave freely, but within one source n
    // must run 0, 1, 2 and so on: after source 2 delivers n 0, next[2] is 1, and a repeated,
    // skipped or swapped message fails.
    std::vector<int32> next(kThreads, 0);
    const auto seen = looper->Seen_();
    ASSERT_EQ(seen.size(), static_cast<size_t>(kThreads * kEach));
    for (const auto& s : seen) {
        ASSERT_EQ(s.n, next[s.source]) << "thread " << s.source << " out of order";
        ++next[s.source];
    }
    // Quit is called with the lock held and deletes the looper, so no Unlock follows.
    ASSERT_TRUE(looper->Lock());
    looper->Quit();
}

TEST_F(LooperTest, LockNestsOnAnotherThreadAndHoldsOffTheLoopUntilFullyReleased)
{
    auto* looper = new RecordingLooper;
    std::atomic<bool> released{false};
    std::atomic<bool> handled_while_held{false};
    // Captures locals by reference, which holds because Quit at the end of the test returns only
    // once the looper is gone.
    looper->on_message = [&](BMessage*) {
        if (!released)
            handled_while_held = true;
    };
    looper->Run();

    std::atomic<bool> holding{false};
    std::atomic<bool> posted{false};
    std::thread holder([&] {
        ASSERT_TRUE(looper->Lock());
        ASSERT_TRUE(looper->Lock());
        EXPECT_TRUE(looper->IsLocked());
        looper->Unlock();
        EXPECT_TRUE(looper->IsLocked()) << "one level is still held";
        holding = true;
        // Keeps the last lock level until the message is in the queue, so the loop has something
        // to handle while it is shut out.
        while (!posted) {
            std::this_thread::yield();
        }
        // Set before Unlock: the loop may handle the message the moment the lock is free, and a
        // later store would make a correct run look like handling under the lock.
        released = true;
        looper->Unlock();
        EXPECT_FALSE(looper->IsLocked());
    });
    while (!holding) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(looper->IsLocked()) << "held by the other thread, not this one";
    BMessage message = numbered(0, 0);
    ASSERT_EQ(looper->PostMessage(&message), B_OK);
    posted = true;
    holder.join();
    ASSERT_TRUE(kit_testing::WaitForLooper(looper));
    EXPECT_EQ(looper->Seen_().size(), 1u);
    EXPECT_FALSE(handled_while_held) << "the loop waited for the lock";

    ASSERT_TRUE(looper->Lock());
    looper->Quit();
}

TEST_F(LooperTest, QuitFromAnotherThreadWaitsUntilTheLooperIsGone)
{
    std::atomic<bool> deleted{false};
    auto* looper = new RecordingLooper(&deleted);
    looper->Run();
    // Read while the looper still exists, for the lookup by thread id after Quit.
    const thread_id thread = looper->Thread();
    EXPECT_EQ(find_thread("recorder"), thread);
    ASSERT_TRUE(looper->Lock());
    looper->Quit();
    EXPECT_TRUE(deleted) << "Quit returned before the looper was deleted";
    EXPECT_EQ(find_thread("recorder"), B_NAME_NOT_FOUND) << "and its thread had ended";
    EXPECT_EQ(BLooper::LooperForThread(thread), nullptr);
}

TEST_F(LooperTest, QuitRequestedDecidesWhetherAQuitRequestEndsTheLooper)
{
    std::atomic<bool> deleted{false};
    auto* looper = new RecordingLooper(&deleted);
    looper->allow_quit = false;
    looper->Run();
    ASSERT_EQ(looper->PostMessage(B_QUIT_REQUESTED), B_OK);
    // Shows that the looper got past the refused request and still answers, so finding it
    // undeleted below is not just a matter of checking too early.
    ASSERT_TRUE(kit_testing::WaitForLooper(looper));
    EXPECT_FALSE(deleted);

    looper->allow_quit = true;
    ASSERT_EQ(looper->PostMessage(B_QUIT_REQUESTED), B_OK);
    // The posted request ends the looper on its own, without Lock or Quit here, so the test has to
    // poll the flag.
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return deleted.load(); }));
    EXPECT_FALSE(kit_testing::WaitForLooper(looper, 100))
        << "a looper that has gone answers nothing";
}

class Counter : public BHandler {
  public:
    Counter() : BHandler("counter") {}
    void MessageReceived(BMessage* message) override
    {
        if (message->what == kRecord) {
            ++count;
            looper_seen = Looper();
            // Compares addresses: the current message must be the very object passed in, not an
            // equal one.
            current_seen = Looper() ? Looper()->CurrentMessage() == message : false;
        }
    }
    std::atomic<int> count{0};
    std::atomic<BLooper*> looper_seen{nullptr};
    std::atomic<bool> current_seen{false};
};

TEST_F(LooperTest, AWaitingLockFailsWhenTheLooperQuits)
{
    auto* looper = new RecordingLooper;
    Counter handler;  // outlives the looper, so locking through it is always a valid call
    looper->AddHandler(&handler);
    looper->Run();
    // Held from before the waiter starts until Quit, so the waiter never finds the lock free while
    // the looper lives.
    ASSERT_TRUE(looper->Lock());
    std::atomic<int> result{-1};
    std::atomic<bool> started{false};
    std::thread waiter([&] {
        started = true;
        result = handler.LockLooper() ? 1 : 0;
    });
    while (!started) {
        std::this_thread::yield();
    }
    looper->Quit();  // the waiter may be queued on the lock or come too late: both fail
    waiter.join();
    EXPECT_EQ(result, 0);
}

TEST_F(LooperTest, MessagesReachTheHandlerNamedUnlessItHasLeft)
{
    auto* looper = new RecordingLooper;
    Counter counter;
    looper->AddHandler(&counter);
    EXPECT_EQ(counter.Looper(), looper);
    looper->Run();

    BMessage message(kRecord);
    ASSERT_EQ(looper->PostMessage(&message, &counter), B_OK);
    ASSERT_TRUE(kit_testing::WaitForLooper(looper));
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(counter.looper_seen, looper);
    EXPECT_TRUE(counter.current_seen) << "CurrentMessage is the message being handled";
    EXPECT_TRUE(looper->Seen_().empty()) << "the looper itself was not the target";

    ASSERT_TRUE(counter.LockLooper());
    EXPECT_TRUE(looper->IsLocked());
    counter.UnlockLooper();
    EXPECT_FALSE(looper->IsLocked());

    // The lock keeps the loop from dispatching between the post and the removal; without it the
    // counter could reach 2.
    ASSERT_TRUE(looper->Lock());
    ASSERT_EQ(looper->PostMessage(&message, &counter), B_OK);
    EXPECT_TRUE(looper->RemoveHandler(&counter));  // before the queued message is handled
    looper->Unlock();
    // Once the looper answers, the message for the departed handler has had its turn, so a count
    // still at 1 means it was dropped, not merely pending.
    ASSERT_TRUE(kit_testing::WaitForLooper(looper));
    EXPECT_EQ(counter.count, 1) << "a handler that left gets nothing";
    EXPECT_FALSE(counter.LockLooper());
    EXPECT_EQ(counter.Looper(), nullptr);

    ASSERT_TRUE(looper->Lock());
    looper->Quit();
}

}  // namespace
