#pragma once
// Posts a copy of a message to a looper at a fixed interval, from a thread of its own, until it
// is deleted. The deleting thread waits for that thread to end, so once the destructor has
// returned nothing more is posted: the owner of the target deletes the runner first.

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/appkit/BMessage.h"
#include "platform/support/OS.h"

class BLooper;

class BMessageRunner {
  public:
    // `target` is not owned and must outlive the runner. The first post comes one interval after
    // construction.
    BMessageRunner(BLooper* target, const BMessage& message, bigtime_t interval);
    ~BMessageRunner();
    BMessageRunner(const BMessageRunner&) = delete;
    BMessageRunner& operator=(const BMessageRunner&) = delete;

    // False when the runner's thread could not be started (nothing is then posted).
    bool IsRunning() const { return thread_.joinable(); }

  private:
    void Loop();

    BLooper* target_;  // not owned
    const BMessage message_;
    const bigtime_t interval_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;  // guarded by lock_
    std::thread thread_;     // started last, in the constructor
};
