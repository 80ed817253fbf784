#pragma once
// A window for kit tests: records the codes of the messages it handles, the thread that handled
// them, its QuitRequested calls and its deletion, and can block in a handler until released.

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/interface/BWindow.h"

constexpr uint32 kBlockHere = 'blck';  // the handler waits until Release()

class KitWindowProbe : public BWindow {
  public:
    KitWindowProbe(BRect frame, const char* title, uint32 flags = 0,
                   std::atomic<bool>* deleted = nullptr)
        : BWindow(frame, title, B_TITLED_WINDOW, flags), deleted_(deleted)
    {
    }
    ~KitWindowProbe() override
    {
        if (deleted_ != nullptr)
            *deleted_ = true;
    }

    void MessageReceived(BMessage* message) override
    {
        if (on_message)
            on_message(message);
        {
            std::lock_guard<std::mutex> guard(mutex_);
            codes_.push_back(message->what);
            wrong_thread_ = wrong_thread_ || find_thread(nullptr) != Thread() || !IsLocked();
        }
        if (message->what == kBlockHere) {
            blocked = true;
            while (!released_)
                std::this_thread::yield();
            blocked = false;
        }
    }
    bool QuitRequested() override
    {
        ++quit_requests;
        return allow_quit.load();
    }
    void FrameResized(float width, float height) override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        resized_.push_back({width, height});
    }

    void Release() { released_ = true; }
    std::vector<uint32> Codes() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return codes_;
    }
    bool HandledOffItsThread() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return wrong_thread_;
    }
    std::vector<std::pair<float, float>> Resizes() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return resized_;
    }

    std::function<void(BMessage*)> on_message;  // set before Show; runs on the window's thread
    std::atomic<int> quit_requests{0};
    std::atomic<bool> allow_quit{true};
    std::atomic<bool> blocked{false};

  private:
    std::atomic<bool>* deleted_;
    std::atomic<bool> released_{false};
    mutable std::mutex mutex_;
    std::vector<uint32> codes_;                     // guarded by mutex_
    bool wrong_thread_ = false;                     // guarded by mutex_
    std::vector<std::pair<float, float>> resized_;  // guarded by mutex_
};
