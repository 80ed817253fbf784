#include "platform/memory/Discard.h"

#include <malloc.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace {

class Discarder {
  public:
    void Add(std::function<void()> release)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(std::move(release));
            ++queued_;
            if (!thread_.joinable())
                thread_ = std::thread([this] { Run(); });
        }
        wake_.notify_all();
    }

    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const uint64_t target = queued_;
        done_.wait(lock, [&] { return finished_ >= target; });
    }

  private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return !jobs_.empty(); });
            std::deque<std::function<void()>> jobs;
            jobs.swap(jobs_);
            lock.unlock();
            for (std::function<void()>& job : jobs)
                job();
            jobs.clear();  // the closures own what they free
            // What was freed sits in the allocator's heaps; hand it back to the system.
            malloc_trim(0);
            lock.lock();
            finished_ = queued_ - jobs_.size();
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::function<void()>> jobs_;  // guarded by mutex_
    uint64_t queued_ = 0;                     // guarded by mutex_: jobs ever added
    uint64_t finished_ = 0;                   // guarded by mutex_: jobs done
    std::thread thread_;                      // started by the first Add, under mutex_; never ends
};

// Never destroyed: objects that are themselves destroyed at exit may still hand things over.
// What is left at exit is still reachable from here, and the system takes it back.
Discarder& TheDiscarder()
{
    static Discarder* discarder = new Discarder;
    return *discarder;
}

}  // namespace

void DiscardLater(std::function<void()> release)
{
    if (release)
        TheDiscarder().Add(std::move(release));
}

void WaitForDiscards()
{
    TheDiscarder().Wait();
}
