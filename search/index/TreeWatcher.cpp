#include "search/index/TreeWatcher.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace trovex::index {

namespace {

constexpr uint32_t kWatchedEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                    IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                    IN_ONLYDIR | IN_EXCL_UNLINK;

}  // namespace

std::unique_ptr<TreeWatcher> TreeWatcher::Open(std::string root)
{
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<TreeWatcher>(new TreeWatcher(fd, std::move(root)));
}

TreeWatcher::TreeWatcher(int fd, std::string root) : fd_(fd), root_(std::move(root)) {}

TreeWatcher::~TreeWatcher()
{
    close(fd_);
}

void TreeWatcher::Watch(const std::string& relative)
{
    if (folders_.size() >= watch_limit_) {
        lossy_ = true;
        return;
    }
    const std::string path = relative.empty() ? root_ : root_ + "/" + relative;
    const int wd = inotify_add_watch(fd_, path.c_str(), kWatchedEvents);
    if (wd < 0) {
        // ENOSPC is the limit of watches; any other failure leaves the folder unwatched too.
        lossy_ = true;
        return;
    }
    folders_[wd] = relative;
}

void TreeWatcher::Note(const inotify_event& event)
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
    const auto folder = folders_.find(event.wd);
    if (folder == folders_.end() || event.len == 0)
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
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        for (ssize_t at = 0; at < got;) {
            // The kernel aligns each record for its type.
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            Note(*event);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

}  // namespace trovex::index
