/*
 * Runs kit threads as detached std::threads, each tied to a shared ThreadRecord in a map under one
 * mutex. Spawn files the record and starts thread_main, which parks until Resume or Wait sets
 * resumed, runs the body and then publishes the result. One condition variable carries both the
 * resumed and the finished signal, so every waiter rechecks its own condition. Ids come from a
 * single counter, which also serves threads the kit did not make.
 */
#include "platform/support/internal/ThreadRegistry.h"

#include "platform/support/internal/GuiWaitHooks.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace kit_internal {
namespace {

// The name and the two flags after it are set before the record is shared and stay as they are,
// which is why thread_main may read the name without the lock.
struct ThreadRecord {
    std::string name;
    bool spawned = false;  // false: a thread the kit only named (the main thread)
    bool forget_on_exit = false;
    // Guarded by the registry mutex.
    bool resumed = false;
    bool finished = false;
    bool waited = false;  // someone took the exit value; the id is spent
    int32 exit_value = 0;
    std::function<int32()> body;
};

struct Registry {
    std::mutex mutex;
    std::condition_variable changed;                             // a thread was resumed or finished
    // Shared ownership lets a record outlive its map entry while thread_main or a waiter still
    // holds it.
    std::map<thread_id, std::shared_ptr<ThreadRecord>> threads;  // guarded by mutex
};

Registry& registry()
{
    // Never destroyed: detached kit threads may still finish while the process exits.
    static Registry* instance = new Registry;
    return *instance;
}

std::atomic<thread_id> next_id{1};
// 0 means no id yet; the counter starts at 1, so it never hands out 0 as an id.
thread_local thread_id current_id = 0;

void set_os_name(const std::string& name)
{
    // The system keeps 15 bytes; cut at a character boundary so the OS name stays valid UTF-8.
    std::string cut = name.substr(0, 15);
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80)
        cut.pop_back();
    if (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0x80) != 0)
        cut.pop_back();
    pthread_setname_np(pthread_self(), cut.c_str());
}

void thread_main(thread_id id, std::shared_ptr<ThreadRecord> record)
{
    current_id = id;
    set_os_name(record->name);
    Registry& reg = registry();
    std::function<int32()> body;
    {
        std::unique_lock<std::mutex> guard(reg.mutex);
        reg.changed.wait(guard, [&] { return record->resumed; });
        // Moved to this thread's stack, so the captures can be destroyed here and not by whoever
        // drops the record last.
        body = std::move(record->body);
    }
    int32 result = body ? body() : 0;
    body = nullptr;  // the body's captures die on this thread, before anyone is told
    std::lock_guard<std::mutex> guard(reg.mutex);
    record->finished = true;
    record->exit_value = result;
    const bool forgotten = record->forget_on_exit;
    // Erased under the same lock that set finished and before the notify, so a woken WaitReturned
    // finds no entry and takes that as returned. A waiter in Wait still reads the result from its
    // own reference.
    if (forgotten)
        reg.threads.erase(id);
    reg.changed.notify_all();
    // The registry mutex is still held here, so the hook must not call back into the registry on
    // this thread.
    if (forgotten)
        WakeGuiWaitsIfAny();  // a looper's quitter may be waiting on the GUI thread for this return
}

}  // namespace

namespace {
std::atomic<bool> spawns_refused{false};
}  // namespace

void ThreadRegistry::RefuseSpawns(bool refused)
{
    spawns_refused = refused;
}

bool ThreadRegistry::SpawnsRefused()
{
    return spawns_refused.load();
}

thread_id ThreadRegistry::Spawn(const char* name, std::function<int32()> body, bool forget_on_exit)
{
    auto record = std::make_shared<ThreadRecord>();
    record->name = name ? name : "";
    record->spawned = true;
    record->forget_on_exit = forget_on_exit;
    record->body = std::move(body);
    const thread_id id = next_id.fetch_add(1);
    Registry& reg = registry();
    {
        std::lock_guard<std::mutex> guard(reg.mutex);
        // Filed before the thread starts, so the id is known to the registry by the time the
        // caller gets it.
        reg.threads[id] = record;
    }
    try {
        std::thread(thread_main, id, record).detach();
    } catch (const std::system_error&) {
        // No thread came to be, so the entry goes again; the id itself is not reused.
        std::lock_guard<std::mutex> guard(reg.mutex);
        reg.threads.erase(id);
        return B_NO_MEMORY;
    }
    return id;
}

status_t ThreadRegistry::Resume(thread_id thread)
{
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.mutex);
    auto it = reg.threads.find(thread);
    if (it == reg.threads.end() || !it->second->spawned || it->second->resumed)
        return B_BAD_THREAD_ID;
    it->second->resumed = true;
    reg.changed.notify_all();
    return B_OK;
}

status_t ThreadRegistry::Wait(thread_id thread, status_t* exit_value)
{
    // A thread waiting for itself would never see finished set.
    if (thread == Current())
        return B_BAD_VALUE;
    Registry& reg = registry();
    std::unique_lock<std::mutex> guard(reg.mutex);
    auto it = reg.threads.find(thread);
    if (it == reg.threads.end() || !it->second->spawned || it->second->waited)
        return B_BAD_THREAD_ID;
    // Held by its own reference, because another waiter may erase the entry while the lock is
    // released. Two waiters can both get this far: waited is set only after the end, so it is
    // checked again below.
    std::shared_ptr<ThreadRecord> record = it->second;
    if (!record->resumed) {
        record->resumed = true;
        reg.changed.notify_all();
    }
    reg.changed.wait(guard, [&] { return record->finished; });
    if (record->waited)
        return B_BAD_THREAD_ID;  // another waiter took it first
    record->waited = true;
    reg.threads.erase(thread);
    if (exit_value != nullptr)
        *exit_value = record->exit_value;
    return B_OK;
}

bool ThreadRegistry::HasReturned(thread_id thread)
{
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.mutex);
    auto it = reg.threads.find(thread);
    // A missing entry counts as returned: that covers threads forgotten on exit, those already
    // waited for and ids never given out.
    return it == reg.threads.end() || it->second->finished;
}

void ThreadRegistry::WaitReturned(thread_id thread)
{
    Registry& reg = registry();
    std::unique_lock<std::mutex> guard(reg.mutex);
    // The id is looked up afresh at each wake, since the entry may be erased while the wait has
    // released the lock.
    reg.changed.wait(guard, [&] {
        auto it = reg.threads.find(thread);
        return it == reg.threads.end() || it->second->finished;
    });
}

thread_id ThreadRegistry::Current()
{
    if (current_id == 0)
        current_id = next_id.fetch_add(1);
    return current_id;
}

thread_id ThreadRegistry::Find(const char* name)
{
    if (name == nullptr)
        return Current();
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.mutex);
    for (const auto& [id, record] : reg.threads) {
        // The map is ordered by id, so among live threads of the same name the lowest id wins. A
        // thread not yet resumed counts as live.
        if (!record->finished && record->name == name)
            return id;
    }
    return B_NAME_NOT_FOUND;
}

std::string ThreadRegistry::NameOf(thread_id thread)
{
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.mutex);
    auto it = reg.threads.find(thread);
    if (it == reg.threads.end() || it->second->finished)
        return "";
    return it->second->name;
}

void ThreadRegistry::NameCurrent(const char* name)
{
    // spawned stays false, so Resume and Wait refuse this id. Calling again replaces the record
    // and with it the name.
    auto record = std::make_shared<ThreadRecord>();
    record->name = name ? name : "";
    record->resumed = true;
    const thread_id id = Current();
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.mutex);
    reg.threads[id] = record;
}

void ThreadRegistry::UnnameCurrent()
{
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.mutex);
    auto it = reg.threads.find(Current());
    // Takes out only a record made by NameCurrent; a spawned thread's record stays for its
    // waiters.
    if (it != reg.threads.end() && !it->second->spawned)
        reg.threads.erase(it);
}

}  // namespace kit_internal
