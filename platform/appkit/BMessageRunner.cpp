#include "platform/appkit/BMessageRunner.h"

#include <chrono>
#include <system_error>

#include "platform/appkit/BLooper.h"

BMessageRunner::BMessageRunner(BLooper* target, const BMessage& message, bigtime_t interval)
    : target_(target), message_(message), interval_(interval > 0 ? interval : 1)
{
    try {
        thread_ = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
        // No thread: the runner posts nothing (IsRunning tells).
    }
}

BMessageRunner::~BMessageRunner()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void BMessageRunner::Loop()
{
    std::unique_lock<std::mutex> guard(lock_);
    auto next = std::chrono::steady_clock::now() + std::chrono::microseconds(interval_);
    while (!stopping_) {
        if (wake_.wait_until(guard, next, [this] { return stopping_; }))
            break;
        next += std::chrono::microseconds(interval_);
        // Posting takes only the target's queue lock, never the target's own lock, so holding
        // lock_ here cannot deadlock with a destructor running on the target's thread.
        target_->PostMessage(&message_);
    }
}
