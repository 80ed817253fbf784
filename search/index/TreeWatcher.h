#pragma once
// Watches the folders of an indexed tree through inotify and keeps what may have changed since:
// the paths of files that events named, and whether anything was lost (the queue overflowed,
// the watch limit was hit, a folder itself was created, removed or renamed), after which every
// file must be checked by its identity before the index may answer for it.
//
// Threads: one owner at a time (the build, or a load of the cache on a thread of its own, that
// adds the watches, then the index service under its lock); WatchAll adds its watches from
// threads of its own, joined before it returns. The dirty set it hands out is an immutable
// snapshot any search may read.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct inotify_event;

namespace trovex::index {

using DirtyPaths = std::unordered_set<std::string>;

class TreeWatcher {
  public:
    // Null when inotify is not to be had.
    static std::unique_ptr<TreeWatcher> Open(std::string root);
    ~TreeWatcher();
    TreeWatcher(const TreeWatcher&) = delete;
    TreeWatcher& operator=(const TreeWatcher&) = delete;

    // Watches the folder at `relative` ("" the root). Past the limit the watcher is lossy.
    void Watch(const std::string& relative);
    // Watches each of `folders` as Watch does, from up to `threads` threads at once, each with an
    // inotify instance of its own: the kernel adds one instance's watches one at a time.
    void WatchAll(const std::vector<std::string>& folders, int threads);
    // Reads every pending event.
    void Drain();
    // Events may have been missed: nothing unchanged can be trusted without a look.
    bool lossy() const { return lossy_; }
    // The files that events named (relative paths), as of the last Drain.
    std::shared_ptr<const DirtyPaths> dirty() const { return dirty_; }
    // The folders (relative paths, "" the root) an entry was created in, removed from or moved
    // into or out of, as of the last Drain: their listings may differ from the index's.
    const std::unordered_set<std::string>& relisted() const { return relisted_; }
    size_t watches() const;

    // A test hook: the most watches it adds, as if the system's limit were that low.
    void set_watch_limit(size_t limit) { watch_limit_ = limit; }
    // A test hook: the queue is taken as overflowed at the next Drain.
    void simulate_overflow() { overflow_pending_ = true; }

  private:
    // One inotify instance and the folders it watches.
    struct Instance {
        int fd = -1;
        std::unordered_map<int, std::string> folders;  // watch descriptor -> relative path
    };

    TreeWatcher(int fd, std::string root);
    // Adds a watch on `relative` to `instance`; false when the kernel would not.
    bool AddWatch(Instance& instance, const std::string& relative) const;
    void Note(const Instance& instance, const ::inotify_event& event);
    void Drain(const Instance& instance);

    const std::string root_;
    std::vector<Instance> instances_;  // [0] made by Open, the others by WatchAll
    std::shared_ptr<DirtyPaths> dirty_ = std::make_shared<DirtyPaths>();
    std::unordered_set<std::string> relisted_;
    bool lossy_ = false;
    bool overflow_pending_ = false;
    size_t watch_limit_ = static_cast<size_t>(-1);
};

}  // namespace trovex::index
