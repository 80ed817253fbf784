#pragma once
// A looper's machinery: its message queue, its lock and (for every looper but the application)
// its thread. Shared by the BLooper that owns it and by the live-looper registry, so that a
// Lock() or PostMessage() racing with the looper's end fails instead of touching freed memory.
//
// Threads: any thread may post and lock. The loop thread (or, for the application, the GUI
// thread) takes the lock around each message it handles. Internal state is guarded by the two
// mutexes named at each member; neither is held while user code runs.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/appkit/BMessage.h"
#include "platform/support/OS.h"

class BHandler;
class BLooper;

namespace kit_internal {

class LooperCore : public std::enable_shared_from_this<LooperCore> {
  public:
    // Something the kit runs on the looper's thread, locked, in order with its messages.
    using Task = std::function<void(BLooper* looper)>;

    explicit LooperCore(BLooper* owner);
    ~LooperCore();
    LooperCore(const LooperCore&) = delete;
    LooperCore& operator=(const LooperCore&) = delete;

    // Any thread. False once the looper is quitting or gone.
    bool Post(std::unique_ptr<BMessage> message, const BHandler* handler);
    bool PostTask(Task task);

    // The lock: recursive and owner-tracked. Lock fails (at once, or when it would have been
    // granted) once the looper is gone; the thread tearing the looper down keeps it meanwhile.
    bool Lock();
    bool TryLock();
    void Unlock();
    bool IsLockedByCaller() const;
    // Gives up every nesting level the calling thread holds; returns how many there were.
    int32 UnlockAll();

    // Starts the loop on its own thread named `name` (once). False when no thread could be made.
    bool StartThread(const std::string& name);
    bool HasThread() const;
    thread_id Thread() const;
    bool OnLoopThread() const;
    // For the application: its loop is the main thread, which runs the GUI.
    void AdoptCallingThread();

    // Called (outside every kit lock) after something was queued; the application uses it to
    // schedule its dispatch on the GUI thread.
    void SetWakeHook(std::function<void()> hook);

    // Quitting. RequestQuit makes the loop end after the current message (its thread then tears
    // the looper down and deletes it). WaitUntilEnded blocks until that is done, running the GUI
    // meanwhile when called on the GUI thread.
    void RequestQuit();
    bool QuitRequested() const;
    void WaitUntilEnded();
    bool HasEnded() const;
    // Marks the looper gone: removed from the registries, Lock fails for every other thread, the
    // queue is dropped. Idempotent.
    void MarkGone();
    bool IsGone() const;

    // Handles the next queued item, locked, on the calling thread; false when the queue was
    // empty. `try_only`: gives up (false) when the lock is taken by another thread. Used by the
    // application's dispatch on the GUI thread, which must never wait for a lock.
    bool DispatchNext(bool try_only, bool* lock_busy = nullptr);
    bool HasPending() const;

    BMessage* CurrentMessage() const { return current_message_; }  // owner thread, locked
    BLooper* Owner() const;

    // Lets a deleting BLooper tell its own loop that the object is already going away.
    void OwnerDestroyed();

  private:
    struct Envelope {
        std::unique_ptr<BMessage> message;
        const BHandler* handler = nullptr;  // null: the looper itself; checked before use
        Task task;
    };
    bool Enqueue(Envelope envelope);
    void RunEnvelope(Envelope& envelope);
    void LoopMain();
    void TearDown();

    // Queue state, guarded by queue_mutex_.
    mutable std::mutex queue_mutex_;
    std::condition_variable queue_changed_;
    std::deque<Envelope> queue_;
    bool quit_requested_ = false;
    bool ended_ = false;
    std::function<void()> wake_hook_;

    // Lock state, guarded by lock_mutex_.
    mutable std::mutex lock_mutex_;
    std::condition_variable lock_released_;
    std::thread::id lock_owner_;
    int32 lock_count_ = 0;
    bool gone_ = false;

    // Set once by StartThread/AdoptCallingThread before the loop runs; read by any thread.
    std::atomic<thread_id> thread_{-1};
    std::atomic<bool> has_thread_{false};
    // The thread is one StartThread made, not an adopted one (the application's main thread).
    std::atomic<bool> own_thread_{false};

    // The owning looper; cleared when it is deleted. Guarded by lock_mutex_.
    BLooper* owner_;
    bool owner_destroyed_ = false;  // guarded by lock_mutex_

    BMessage* current_message_ = nullptr;  // the loop thread, while it holds the lock
};

// The live-looper registry: every handler (loopers included, keyed as BHandler) that belongs to a
// live looper, with that looper's core. Keys are addresses only; they are never dereferenced.
class LooperRegistry {
  public:
    static void Set(const BHandler* handler, const std::shared_ptr<LooperCore>& core);
    static void Erase(const BHandler* handler);
    static void EraseAllOf(const LooperCore* core);
    static std::shared_ptr<LooperCore> Find(const BHandler* handler);
    // Loopers by thread, for BLooper::LooperForThread.
    static void SetThreadLooper(thread_id thread, BLooper* looper);
    static void EraseThreadLooper(thread_id thread);
    static BLooper* LooperOfThread(thread_id thread);
};

}  // namespace kit_internal
