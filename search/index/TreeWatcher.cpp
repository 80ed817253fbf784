#include "search/index/TreeWatcher.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

#include "search/index/PartThreads.h"

namespace trovex::index {

namespace {

constexpr uint32_t kWatchedEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                    IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                    IN_ONLYDIR | IN_EXCL_UNLINK;

// Fewer folders than this per thread are not worth a thread and an inotify instance.
constexpr size_t kFoldersPerThread = 256;

}  // namespace

std::unique_ptr<TreeWatcher> TreeWatcher::Open(std::string root)
{
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<TreeWatcher>(new TreeWatcher(fd, std::move(root)));
}

TreeWatcher::TreeWatcher(int fd, std::string root) : root_(std::move(root))
{
    instances_.emplace_back();
    instances_[0].fd = fd;
}

TreeWatcher::~TreeWatcher()
{
    for (const Instance& instance : instances_)
        close(instance.fd);
}

size_t TreeWatcher::watches() const
{
    size_t count = 0;
    for (const Instance& instance : instances_)
        count += instance.folders.size();
    return count;
}

bool TreeWatcher::AddWatch(Instance& instance, const std::string& relative) const
{
    const std::string path = relative.empty() ? root_ : root_ + "/" + relative;
    const int wd = inotify_add_watch(instance.fd, path.c_str(), kWatchedEvents);
    // ENOSPC is the limit of watches; any other failure leaves the folder unwatched too.
    if (wd < 0)
        return false;
    instance.folders[wd] = relative;
    return true;
}

void TreeWatcher::Watch(const std::string& relative)
{
    if (watches() >= watch_limit_ || !AddWatch(instances_[0], relative))
        lossy_ = true;
}

void TreeWatcher::WatchAll(const std::vector<std::string>& folders, int threads)
{
    const size_t room = watch_limit_ - std::min(watch_limit_, watches());
    const size_t count = std::min(folders.size(), room);
    if (count < folders.size())
        lossy_ = true;
    // Each thread its own instance: the first is this watcher's own, the others are made here
    // (as many as the system gives).
    const size_t first_new = instances_.size();
    for (int i = 1; i < threads && count > static_cast<size_t>(i) * kFoldersPerThread; ++i) {
        const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd < 0)
            break;
        instances_.emplace_back();
        instances_.back().fd = fd;
    }
    std::vector<Instance*> used = {&instances_[0]};
    for (size_t i = first_new; i < instances_.size(); ++i)
        used.push_back(&instances_[i]);
    std::vector<char> failed(used.size(), 0);
    const auto add = [&](size_t part) {
        try {
            for (size_t f = part; f < count; f += used.size()) {
                if (!AddWatch(*used[part], folders[f]))
                    failed[part] = 1;
            }
        } catch (const std::exception&) {  // short of memory for its map: a watch is missing
            failed[part] = 1;
        }
    };
    run_in_parts(used.size(), add);
    for (char part_failed : failed)
        lossy_ = lossy_ || part_failed != 0;
}

void TreeWatcher::Note(const Instance& instance, const inotify_event& event)
{
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
        lossy_ = true;
        return;
    }
    // A folder created, removed or renamed, or a watch gone: paths below it are no longer what
    // the index holds, so every file is checked from now on.
    if ((event.mask & (IN_ISDIR | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) != 0) {
        lossy_ = true;
        return;
    }
    const auto folder = instance.folders.find(event.wd);
    if (folder == instance.folders.end() || event.len == 0)
        return;
    const std::string name(event.name);
    if ((event.mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) != 0)
        relisted_.insert(folder->second);
    if (dirty_.use_count() > 1)
        dirty_ = std::make_shared<DirtyPaths>(*dirty_);  // the searches keep their snapshot
    dirty_->insert(folder->second.empty() ? name : folder->second + "/" + name);
}

void TreeWatcher::Drain()
{
    if (overflow_pending_) {
        overflow_pending_ = false;
        lossy_ = true;
    }
    for (const Instance& instance : instances_)
        Drain(instance);
}

void TreeWatcher::Drain(const Instance& instance)
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(instance.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        for (ssize_t at = 0; at < got;) {
            // The kernel aligns each record for its type.
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            Note(instance, *event);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

}  // namespace trovex::index
