/*
 * Implements a looper's queue, its nesting lock and its life from first message to teardown, plus
 * a registry that finds a core from a handler's address. Messages and tasks enter through Enqueue
 * and are run by RunEnvelope, called either from LoopMain on a looper's thread or from
 * DispatchNext, one envelope per call. queue_mutex_ guards the queue and quit state, lock_mutex_
 * guards the lock and owner, and the two are never held together. Quitting goes in order:
 * RequestQuit stops new posts, the loop leaves, and TearDown marks the core gone, deletes the
 * owner and lastly reports the end.
 */
#include "platform/appkit/internal/LooperCore.h"

#include <map>
#include <unordered_map>

#include "platform/appkit/BLooper.h"
#include "platform/support/internal/GuiWaitHooks.h"
#include "platform/support/internal/ThreadRegistry.h"

namespace kit_internal {

// ---------------------------------------------------------------------------------------------
// LooperRegistry

namespace {

struct RegistryState {
    std::mutex mutex;
    std::unordered_map<const BHandler*, std::weak_ptr<LooperCore>> handlers;  // guarded by mutex
    std::map<thread_id, BLooper*> thread_loopers;                             // guarded by mutex
};

RegistryState& registry_state()
{
    static RegistryState* state = new RegistryState;  // outlives every looper thread
    return *state;
}

}  // namespace

// A handler has one entry, so setting it again moves it to the new core. The reference is weak:
// the registry does not keep a core alive.
void LooperRegistry::Set(const BHandler* handler, const std::shared_ptr<LooperCore>& core)
{
    RegistryState& state = registry_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    state.handlers[handler] = core;
}

void LooperRegistry::Erase(const BHandler* handler)
{
    RegistryState& state = registry_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    state.handlers.erase(handler);
}

void LooperRegistry::EraseAllOf(const LooperCore* core)
{
    RegistryState& state = registry_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    // Entries whose core has already died are swept out along the way.
    for (auto it = state.handlers.begin(); it != state.handlers.end();) {
        std::shared_ptr<LooperCore> held = it->second.lock();
        if (!held || held.get() == core)
            it = state.handlers.erase(it);
        else
            ++it;
    }
}

// The address serves only as a key and is not dereferenced, so it may belong to a handler that has
// been deleted. Null means unknown or that its core has died.
std::shared_ptr<LooperCore> LooperRegistry::Find(const BHandler* handler)
{
    if (handler == nullptr)
        return nullptr;
    RegistryState& state = registry_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    auto it = state.handlers.find(handler);
    return it == state.handlers.end() ? nullptr : it->second.lock();
}

void LooperRegistry::SetThreadLooper(thread_id thread, BLooper* looper)
{
    RegistryState& state = registry_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    state.thread_loopers[thread] = looper;
}

void LooperRegistry::EraseThreadLooper(thread_id thread)
{
    RegistryState& state = registry_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    state.thread_loopers.erase(thread);
}

BLooper* LooperRegistry::LooperOfThread(thread_id thread)
{
    RegistryState& state = registry_state();
    std::lock_guard<std::mutex> guard(state.mutex);
    auto it = state.thread_loopers.find(thread);
    return it == state.thread_loopers.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------------
// LooperCore

LooperCore::LooperCore(BLooper* owner) : owner_(owner) {}

LooperCore::~LooperCore() = default;

bool LooperCore::Enqueue(Envelope envelope)
{
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> guard(queue_mutex_);
        // Posts are refused from the quit request on, not only after the loop has ended.
        if (quit_requested_ || ended_)
            return false;
        queue_.push_back(std::move(envelope));
        hook = wake_hook_;
    }
    queue_changed_.notify_one();
    // The hook is a copy and runs on the posting thread with the queue mutex released, so it may
    // look at the queue itself.
    if (hook)
        hook();
    return true;
}

bool LooperCore::Post(std::unique_ptr<BMessage> message, const BHandler* handler)
{
    Envelope envelope;
    envelope.message = std::move(message);
    envelope.handler = handler;
    return Enqueue(std::move(envelope));
}

bool LooperCore::PostTask(Task task)
{
    Envelope envelope;
    envelope.task = std::move(task);
    return Enqueue(std::move(envelope));
}

bool LooperCore::Lock()
{
    const std::thread::id me = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(lock_mutex_);
    // Nesting is tested before gone_, so the destructor that TearDown runs can still lock its own
    // looper. Locking twice makes the count 2, and two Unlocks are needed to free it.
    if (lock_count_ > 0 && lock_owner_ == me) {
        ++lock_count_;
        return true;
    }
    // MarkGone wakes these waiters too, so a thread queued for the lock gets false instead of
    // waiting on a dead looper.
    lock_released_.wait(guard, [&] { return gone_ || lock_count_ == 0; });
    if (gone_)
        return false;
    lock_owner_ = me;
    lock_count_ = 1;
    return true;
}

// False means either held by another thread or gone; DispatchNext asks IsGone to tell them apart.
bool LooperCore::TryLock()
{
    const std::thread::id me = std::this_thread::get_id();
    std::lock_guard<std::mutex> guard(lock_mutex_);
    if (lock_count_ > 0 && lock_owner_ == me) {
        ++lock_count_;
        return true;
    }
    if (gone_ || lock_count_ > 0)
        return false;
    lock_owner_ = me;
    lock_count_ = 1;
    return true;
}

void LooperCore::Unlock()
{
    std::lock_guard<std::mutex> guard(lock_mutex_);
    // A call from a thread that does not hold the lock is ignored, so it cannot free another
    // thread's lock.
    if (lock_count_ == 0 || lock_owner_ != std::this_thread::get_id())
        return;
    if (--lock_count_ == 0) {
        lock_owner_ = std::thread::id();
        lock_released_.notify_all();
    }
}

bool LooperCore::IsLockedByCaller() const
{
    std::lock_guard<std::mutex> guard(lock_mutex_);
    return lock_count_ > 0 && lock_owner_ == std::this_thread::get_id();
}

// Gives up every nesting level in one step and returns how many there were: 3 after three Locks, 0
// if the caller did not hold the lock.
int32 LooperCore::UnlockAll()
{
    std::lock_guard<std::mutex> guard(lock_mutex_);
    if (lock_count_ == 0 || lock_owner_ != std::this_thread::get_id())
        return 0;
    const int32 released = lock_count_;
    lock_count_ = 0;
    lock_owner_ = std::thread::id();
    lock_released_.notify_all();
    return released;
}

bool LooperCore::StartThread(const std::string& name)
{
    if (has_thread_.load())
        return true;
    // The thread's own reference keeps the core alive until LoopMain returns, even after TearDown
    // has deleted the looper that owned it.
    std::shared_ptr<LooperCore> self = shared_from_this();
    const thread_id id = ThreadRegistry::Spawn(
        name.c_str(),
        [self] {
            self->LoopMain();
            return 0;
        },
        true);
    if (id < 0)
        return false;
    // The id and flags are stored before Resume, so code on the new thread finds Thread() and
    // OnLoopThread() already right.
    thread_.store(id);
    own_thread_.store(true);
    has_thread_.store(true);
    ThreadRegistry::Resume(id);
    return true;
}

bool LooperCore::HasThread() const
{
    return has_thread_.load();
}

thread_id LooperCore::Thread() const
{
    return thread_.load();
}

bool LooperCore::OnLoopThread() const
{
    return has_thread_.load() && thread_.load() == ThreadRegistry::Current();
}

// Leaves own_thread_ false, which tells WaitUntilEnded to wait for the loop only and not for the
// thread.
void LooperCore::AdoptCallingThread()
{
    thread_.store(ThreadRegistry::Current());
    has_thread_.store(true);
}

void LooperCore::SetWakeHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> guard(queue_mutex_);
    wake_hook_ = std::move(hook);
}

// Only marks and wakes; the loop does the teardown. The mark is not taken back, and messages still
// queued are dropped, not handled.
void LooperCore::RequestQuit()
{
    {
        std::lock_guard<std::mutex> guard(queue_mutex_);
        quit_requested_ = true;
    }
    queue_changed_.notify_all();
}

bool LooperCore::QuitRequested() const
{
    std::lock_guard<std::mutex> guard(queue_mutex_);
    return quit_requested_;
}

bool LooperCore::HasEnded() const
{
    std::lock_guard<std::mutex> guard(queue_mutex_);
    return ended_;
}

// Must not be called from the loop's own thread, which would then wait for itself.
void LooperCore::WaitUntilEnded()
{
    // Ended means that a thread of the looper's own has returned too, not only torn the looper
    // down: only then is it gone from the thread and looper registries that callers look at next.
    // An adopted thread (the main thread) goes on after its loop, so only the loop is waited for.
    const bool own = own_thread_.load();
    const thread_id thread = thread_.load();
    const GuiWaitHooks* gui = InstalledGuiWaitHooks();
    // On the GUI thread the wait goes through the hook with a condition to test, instead of
    // blocking on queue_changed_; TearDown wakes such waits separately.
    if (gui != nullptr && gui->is_gui_thread()) {
        gui->wait_running_gui([this, own, thread] {
            return HasEnded() && (!own || ThreadRegistry::HasReturned(thread));
        });
        return;
    }
    {
        std::unique_lock<std::mutex> guard(queue_mutex_);
        queue_changed_.wait(guard, [this] { return ended_; });
    }
    if (own)
        ThreadRegistry::WaitReturned(thread);
}

void LooperCore::MarkGone()
{
    {
        std::lock_guard<std::mutex> guard(lock_mutex_);
        // A second call does nothing, so the queue is dropped once.
        if (gone_)
            return;
        gone_ = true;
    }
    lock_released_.notify_all();
    std::deque<Envelope> dropped;
    {
        std::lock_guard<std::mutex> guard(queue_mutex_);
        quit_requested_ = true;
        dropped.swap(queue_);
        wake_hook_ = nullptr;
    }
    queue_changed_.notify_all();
    // `dropped` dies here, outside both mutexes: its messages and tasks may own kit objects.
}

bool LooperCore::IsGone() const
{
    std::lock_guard<std::mutex> guard(lock_mutex_);
    return gone_;
}

BLooper* LooperCore::Owner() const
{
    std::lock_guard<std::mutex> guard(lock_mutex_);
    return owner_;
}

void LooperCore::OwnerDestroyed()
{
    std::lock_guard<std::mutex> guard(lock_mutex_);
    owner_ = nullptr;
    owner_destroyed_ = true;
}

bool LooperCore::HasPending() const
{
    std::lock_guard<std::mutex> guard(queue_mutex_);
    return !queue_.empty();
}

// Runs with the looper locked, as both callers arrange. A task takes precedence over a message,
// and nothing runs once the owner has been destroyed.
void LooperCore::RunEnvelope(Envelope& envelope)
{
    BLooper* owner = Owner();
    if (owner == nullptr)
        return;
    if (envelope.task) {
        envelope.task(owner);
        return;
    }
    BHandler* target = owner;
    if (envelope.handler != nullptr) {
        // A handler that left this looper (or was deleted) since the post gets nothing.
        if (LooperRegistry::Find(envelope.handler).get() != this)
            return;
        target = const_cast<BHandler*>(envelope.handler);
    }
    // Saved and put back so that a dispatch nested inside a handler leaves the outer message
    // current again.
    BMessage* previous = current_message_;
    current_message_ = envelope.message.get();
    owner->DispatchMessage(envelope.message.get(), target);
    current_message_ = previous;
}

// Returns true if an envelope was taken, even when RunEnvelope then dropped it. `lock_busy` is
// true only if the lock could not be had and the looper still lives, so the caller knows that a
// retry makes sense.
bool LooperCore::DispatchNext(bool try_only, bool* lock_busy)
{
    if (lock_busy != nullptr)
        *lock_busy = false;
    if (!HasPending())
        return false;
    const bool locked = try_only ? TryLock() : Lock();
    if (!locked) {
        if (lock_busy != nullptr)
            *lock_busy = !IsGone();
        return false;
    }
    Envelope envelope;
    {
        std::lock_guard<std::mutex> guard(queue_mutex_);
        // The queue was checked before the lock was taken and may have been emptied since.
        if (queue_.empty()) {
            // Unlock below.
        } else {
            envelope = std::move(queue_.front());
            queue_.pop_front();
        }
    }
    const bool had_one = envelope.message || envelope.task;
    if (had_one)
        RunEnvelope(envelope);
    // Destroys the message or task while the looper is still locked.
    envelope = Envelope();
    Unlock();
    return had_one;
}

// The caller must hold a reference to this core, since TearDown deletes the owner and its
// reference with it.
void LooperCore::LoopMain()
{
    const thread_id me = ThreadRegistry::Current();
    if (BLooper* owner = Owner())
        LooperRegistry::SetThreadLooper(me, owner);
    for (;;) {
        Envelope envelope;
        {
            std::unique_lock<std::mutex> guard(queue_mutex_);
            queue_changed_.wait(guard, [this] { return quit_requested_ || !queue_.empty(); });
            // Quit is tested before the queue, so with five messages waiting and a quit request
            // none of the five is handled.
            if (quit_requested_)
                break;
            envelope = std::move(queue_.front());
            queue_.pop_front();
        }
        if (!Lock())
            break;
        // Asked again because another thread may have requested the quit while this one waited for
        // the lock.
        if (!QuitRequested())
            RunEnvelope(envelope);
        envelope = Envelope();  // the message dies locked, like everything the handler touched
        if (QuitRequested())
            break;  // torn down below, still locked
        Unlock();
    }
    TearDown();
    LooperRegistry::EraseThreadLooper(me);
}

void LooperCore::TearDown()
{
    // Take the lock whatever its state: a thread that holds it is finishing (a Quit from another
    // thread has given it up already) and every new Lock fails from MarkGone on.
    {
        const std::thread::id me = std::this_thread::get_id();
        std::unique_lock<std::mutex> guard(lock_mutex_);
        // Lock() would not do here because it fails once the looper is gone. LoopMain may arrive
        // with the lock held or without it, and both cases leave it held.
        if (!(lock_count_ > 0 && lock_owner_ == me)) {
            lock_released_.wait(guard, [&] { return lock_count_ == 0; });
            lock_owner_ = me;
            lock_count_ = 1;
        }
    }
    MarkGone();
    BLooper* owner = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_mutex_);
        // An owner that was already destroyed elsewhere must not be deleted again.
        if (!owner_destroyed_)
            owner = owner_;
    }
    // The looper's destructor runs here, on its own thread, with its lock held.
    delete owner;
    // Done before ended_ is set, so whoever waited for the end no longer finds this core through
    // its handlers.
    LooperRegistry::EraseAllOf(this);
    {
        std::lock_guard<std::mutex> guard(lock_mutex_);
        // Clears all nesting levels at once. gone_ stays set, so the woken threads fail instead of
        // taking the lock.
        lock_count_ = 0;
        lock_owner_ = std::thread::id();
    }
    lock_released_.notify_all();
    {
        std::lock_guard<std::mutex> guard(queue_mutex_);
        ended_ = true;
    }
    queue_changed_.notify_all();
    WakeGuiWaitsIfAny();  // the GUI thread may be waiting for this end
}

}  // namespace kit_internal
