/*
 * Runs a function on a kit thread and returns a handle that joins it. Start allocates the handle,
 * Spawn passes it to the new thread as its argument, and Entry calls the body through it. As the
 * thread uses the handle's body_, the destructor waits for the thread before the members go.
 */
#include "search/state/KitThreads.h"

#include <new>
#include <utility>

#include "platform/support/OS.h"

namespace {

class KitThread : public trovex::run::ThreadStarter::Thread {
  public:
    explicit KitThread(std::function<void()> body) : body_(std::move(body)) {}
    ~KitThread() override { Join(); }

    // Spawns the thread, suspended, and lets it run. False when the kit refused it.
    bool Spawn(const char* name, int32 priority)
    {
        const thread_id thread = spawn_thread(Entry, name, priority, this);
        if (thread < 0)
            return false;
        // The thread is still suspended here, so thread_ is set before the body can run.
        thread_ = thread;
        resume_thread(thread);
        return true;
    }

    void Join() override
    {
        // Covers a spawn that was refused and a second Join, such as the destructor's after the
        // caller's own.
        if (thread_ <= 0)
            return;
        status_t ignored;
        wait_for_thread(thread_, &ignored);
        thread_ = 0;
    }

  private:
    static int32 Entry(void* thread)
    {
        static_cast<KitThread*>(thread)->body_();
        return 0;
    }

    const std::function<void()> body_;
    thread_id thread_ = 0;  // 0 once joined
};

}  // namespace

std::unique_ptr<trovex::run::ThreadStarter::Thread>
KitThreads::Start(const char* name, Priority priority, std::function<void()> body)
{
    std::unique_ptr<KitThread> thread;
    try {
        thread = std::make_unique<KitThread>(std::move(body));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const int32 kit_priority =
        priority == Priority::kBelowWindows ? B_NORMAL_PRIORITY - 1 : B_NORMAL_PRIORITY;
    // thread_ is still 0 after a refusal, so destroying the handle waits for nothing.
    if (!thread->Spawn(name, kit_priority))
        return nullptr;
    return thread;
}

KitThreads& KitThreads::Instance()
{
    static KitThreads threads;
    return threads;
}
