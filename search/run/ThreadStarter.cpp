#include "search/run/ThreadStarter.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <system_error>
#include <thread>

namespace trovex::run {

namespace {

// How much a thread below the windows is niced: as the kit nices its workers, one step.
constexpr int kBelowWindowsNice = 1;

void lower_this_thread()
{
    errno = 0;
    const int nice_now = getpriority(PRIO_PROCESS, 0);
    if (errno == 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice_now + kBelowWindowsNice);
}

class StdThread : public ThreadStarter::Thread {
  public:
    ~StdThread() override { Join(); }
    void Run(std::thread thread) { thread_ = std::move(thread); }
    void Join() override
    {
        if (thread_.joinable())
            thread_.join();
    }

  private:
    std::thread thread_;
};

class StdThreadStarter : public ThreadStarter {
  public:
    std::unique_ptr<Thread> Start(const char* name, Priority priority,
                                  std::function<void()> body) override
    {
        // The system keeps 15 bytes of a name; the names here are ASCII.
        std::string os_name = std::string(name).substr(0, 15);
        try {
            auto handle = std::make_unique<StdThread>();  // before the thread, which it joins
            handle->Run(
                std::thread([os_name = std::move(os_name), priority, body = std::move(body)] {
                    pthread_setname_np(pthread_self(), os_name.c_str());
                    if (priority == Priority::kBelowWindows)
                        lower_this_thread();
                    body();
                }));
            return handle;
        } catch (const std::system_error&) {
            return nullptr;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
};

}  // namespace

ThreadStarter& default_thread_starter()
{
    static StdThreadStarter starter;
    return starter;
}

}  // namespace trovex::run
