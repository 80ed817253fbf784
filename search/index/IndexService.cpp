#include "search/index/IndexService.h"

#include <limits.h>
#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unordered_set>
#include <vector>

#include "search/index/CacheFolder.h"
#include "search/index/IndexBuilder.h"
#include "search/index/IndexCache.h"
#include "search/index/RecordLooks.h"
#include "search/index/RuleSources.h"

namespace trovex::index {

namespace {

// File systems whose changes made elsewhere send no inotify event: their trees are scanned.
bool sends_no_events(const std::string& root)
{
    struct statfs fs;
    if (statfs(root.c_str(), &fs) != 0)
        return true;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x65735546:  // FUSE
    case 0x00C36400:  // Ceph
    case 0x01021997:  // 9P
    case 0x47504653:  // GPFS
    case 0x6B414653:  // AFS
        return true;
    default:
        return false;
    }
}

std::string canonical(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// The build yields to everything else: the lowest nice value and the idle class, this thread only.
void lower_this_thread()
{
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
    sched_param param{};
    sched_setscheduler(0, SCHED_IDLE, &param);
}

// How many files the watch may have seen change before the index is built anew.
constexpr size_t kMostChangedFiles = 256;

// The cache folder keeps the indexes of the trees searched last, within a total size.
constexpr size_t kCachedTrees = 8;
constexpr uint64_t kMostCachedBytes = uint64_t{4} << 30;

// How many threads add the watches of an index read back from the cache, and look at its folders:
// one per processor this thread may run on, up to four, past which the kernel's own locks leave
// little to gain.
int watch_threads()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return std::clamp(CPU_COUNT(&set), 1, 4);
}

}  // namespace

// The index in memory, its watcher and whether it may be trusted without looks at identities.
struct IndexService::Current {
    std::shared_ptr<const TreeIndex> index;
    // Null for an index read from the cache whose folders were not all as it holds them.
    std::unique_ptr<TreeWatcher> watcher;
    // Read from the cache and not yet checked whole: every file's identity is looked at.
    bool from_cache = false;
    bool folders_as_cached = false;     // its watch came before a look at every folder, all alike
    std::shared_ptr<CacheCheck> check;  // the last search's check of it
};

IndexSettings IndexSettings::FromEnvironment()
{
    IndexSettings settings;
    const char* enabled = getenv("TROVEX_INDEX");
    settings.enabled = enabled == nullptr || std::string(enabled) != "0";
    const char* megabytes = getenv("TROVEX_INDEX_MB");
    if (megabytes != nullptr && atoll(megabytes) > 0)
        settings.memory_cap = static_cast<uint64_t>(atoll(megabytes)) << 20;
    settings.cache_folder = default_cache_folder();
    return settings;
}

IndexService::IndexService(IndexSettings settings) : settings_(std::move(settings)) {}

IndexService::~IndexService()
{
    StopBuild();
}

IndexService& IndexService::Shared()
{
    static IndexService shared(IndexSettings::FromEnvironment());
    return shared;
}

void IndexService::StopBuild()
{
    running_.store(false);
    if (builder_.joinable())
        builder_.join();
    if (preloader_.joinable())
        preloader_.join();
    running_.store(true);
}

std::unique_ptr<IndexedSearch> IndexService::Prepare(const std::string& start_path,
                                                     bool skip_filtered, const QueryPlan& plan)
{
    if (!settings_.enabled || plan.any)
        return nullptr;
    search_began_.store(true, std::memory_order_relaxed);
    const std::string root = canonical(start_path);
    if (root.empty())
        return nullptr;
    std::unique_lock<std::mutex> guard(lock_);
    idle_.wait(guard, [this] { return !loading_; });  // what the preload reads may be this tree's
    const bool matches = current_ && current_->index->root == root &&
                         current_->index->skip_filtered == skip_filtered;
    if (!matches && !building_ && !settings_.cache_folder.empty() && !sends_no_events(root)) {
        if (std::unique_ptr<Current> cached = ReadCachedAndWatch(root, skip_filtered, watch_limit_))
            current_ = std::move(cached);
    }
    if (!current_ || current_->index->root != root ||
        current_->index->skip_filtered != skip_filtered)
        return nullptr;
    std::shared_ptr<const DirtyPaths> dirty;
    bool check_all = current_->from_cache || !current_->watcher;
    bool listings_as_built = false;
    if (current_->watcher) {
        current_->watcher->Drain();
        check_all = check_all || current_->watcher->lossy();
        dirty = current_->watcher->dirty();
        listings_as_built = !check_all && listings_as_recorded(*current_->index, *dirty,
                                                               current_->watcher->relisted());
    }
    // A cached index whose folders are as it holds them, and which the watch saw unchanged
    // since, is checked file by file as its walk is replayed.
    std::shared_ptr<CacheCheck> check;
    if (current_->from_cache && current_->folders_as_cached && !current_->watcher->lossy() &&
        dirty->empty()) {
        check = std::make_shared<CacheCheck>();
        check->files_to_check = current_->index->record.checkable_files();
    }
    current_->check = check;
    std::shared_ptr<const TreeIndex> index = current_->index;
    guard.unlock();
    Candidates candidates = index->Query(plan);
    if (!candidates.narrowed)
        return nullptr;
    // The walk would list what the record holds (files may have changed in place), unless
    // rules from outside the watched folders changed what is filtered.
    const bool unchanged = listings_as_built && !index->record.empty() &&
                           (!skip_filtered || rule_sources(root, index->record.git_folders) ==
                                                  index->record.rule_sources);
    // The start folder as the walk spells it: the index's paths are relative to the same folder.
    return std::make_unique<IndexedSearch>(std::move(index), std::move(candidates),
                                           std::move(dirty), check_all, start_path, unchanged,
                                           std::move(check));
}

void IndexService::SearchEnded(const std::string& start_path, bool skip_filtered)
{
    if (!settings_.enabled)
        return;
    const std::string root = canonical(start_path);
    if (root.empty() || sends_no_events(root))
        return;
    std::lock_guard<std::mutex> guard(lock_);
    if (building_ || loading_)
        return;
    if (current_ && current_->index->root == root &&
        current_->index->skip_filtered == skip_filtered && current_->watcher) {
        current_->watcher->Drain();
        const WalkRecord& record = current_->index->record;
        const bool rules_as_built = !skip_filtered || record.empty() ||
                                    rule_sources(root, record.git_folders) == record.rule_sources;
        const DirtyPaths& dirty = *current_->watcher->dirty();
        const bool quiet = !current_->watcher->lossy() && dirty.empty() && rules_as_built;
        // A few files changed in place are read again by every search: cheaper than a new build
        // of the whole tree, as long as they are few and every folder lists as it did.
        if (!current_->from_cache && !current_->watcher->lossy() && rules_as_built &&
            dirty.size() <= kMostChangedFiles &&
            listings_as_recorded(*current_->index, dirty, current_->watcher->relisted()))
            return;
        if (quiet && current_->check && current_->check->Passed()) {
            current_->from_cache = false;  // every file looked at: as true as a new build
            current_->check.reset();
            return;
        }
        if (quiet && !(current_->check && current_->check->changed.load()))
            return;  // not looked at whole yet, nothing found changed: the next search goes on
    }
    if (builder_.joinable())
        builder_.join();  // over already: building_ is cleared last thing
    building_ = true;
    builder_ = std::thread([this, root, skip_filtered] { Build(root, skip_filtered); });
}

void IndexService::Build(std::string root, bool skip_filtered)
{
    lower_this_thread();
    const auto began = std::chrono::steady_clock::now();
    BuildOptions options;
    options.root = root;
    options.skip_filtered = skip_filtered;
    options.memory_cap = settings_.memory_cap;
    std::unique_ptr<TreeWatcher> watcher = TreeWatcher::Open(root);
    if (watcher) {
        std::lock_guard<std::mutex> guard(lock_);
        watcher->set_watch_limit(watch_limit_);
    }
    options.watcher = watcher.get();
    std::string why_not;
    std::unique_ptr<TreeIndex> built = build_index(options, running_, &why_not);
    if (!built && why_not != "stopped")
        fprintf(stderr, "trovex: no index of %s: %s\n", root.c_str(), why_not.c_str());
    if (built && !settings_.cache_folder.empty() &&
        save_index(*built, cache_file_for(settings_.cache_folder, root, skip_filtered)))
        prune_cache_folder(settings_.cache_folder, kCachedTrees, kMostCachedBytes);
    // The build's tables, freed by now, go back to the system here at idle priority: left in
    // the heap, the next trim (after a search) would hand back a gigabyte while searches run.
    malloc_trim(0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
    std::lock_guard<std::mutex> guard(lock_);
    if (built) {
        current_ = std::make_unique<Current>();
        current_->index = std::move(built);
        current_->watcher = std::move(watcher);
        build_seconds_ = took.count();
    }
    building_ = false;
    idle_.notify_all();
}

std::unique_ptr<IndexService::Current> IndexService::ReadCachedAndWatch(const std::string& root,
                                                                        bool skip_filtered,
                                                                        size_t watch_limit) const
{
    std::unique_ptr<TreeWatcher> watcher = TreeWatcher::Open(root);
    if (watcher)
        watcher->set_watch_limit(watch_limit);
    // The watches, then the looks at the folders, go on while the file is decoded and checked:
    // each half takes about as long. The watch first, then the looks: a change after a look is
    // an event.
    bool folders_as_cached = false;
    const int threads = watch_threads();
    CacheReading reading;
    reading.folders_read = [&watcher, threads](const std::vector<std::string>& folders) {
        if (!watcher)
            return;
        watcher->WatchAll(folders, threads);
    };
    reading.index_read = [&](const TreeIndex& index) {
        folders_as_cached =
            !index.record.empty() && watcher && !watcher->lossy() &&
            folders_as_recorded(index, threads) &&
            (!index.skip_filtered ||
             (rule_sources(index.root, index.record.git_folders) == index.record.rule_sources &&
              rule_files_as_recorded(index)));
    };
    const std::string file = cache_file_for(settings_.cache_folder, root, skip_filtered);
    std::unique_ptr<TreeIndex> cached = load_index(file, root, skip_filtered, reading);
    if (!cached)
        return nullptr;
    note_cache_used(file);
    auto current = std::make_unique<Current>();
    current->index = std::move(cached);
    current->from_cache = true;
    if (folders_as_cached) {
        current->watcher = std::move(watcher);
        current->folders_as_cached = true;
    }
    return current;
}

void IndexService::Preload(const std::string& start_path, bool skip_filtered)
{
    if (!settings_.enabled || settings_.cache_folder.empty())
        return;
    const std::string root = canonical(start_path);
    if (root.empty() || sends_no_events(root))
        return;
    std::lock_guard<std::mutex> guard(lock_);
    if (current_ || building_ || loading_ || preloader_.joinable())
        return;  // once, before anything else
    loading_ = true;
    preloading_ = true;
    preloader_ = std::thread([this, root, skip_filtered, limit = watch_limit_] {
        LoadCached(root, skip_filtered, limit);
    });
}

void IndexService::LoadCached(std::string root, bool skip_filtered, size_t watch_limit)
{
    ReadCached(root, skip_filtered, watch_limit);
    std::lock_guard<std::mutex> guard(lock_);
    preloading_ = false;
    idle_.notify_all();
}

void IndexService::ReadCached(const std::string& root, bool skip_filtered, size_t watch_limit)
{
    std::unique_ptr<Current> loaded = ReadCachedAndWatch(root, skip_filtered, watch_limit);
    const Current* published = loaded.get();
    std::shared_ptr<const TreeIndex> index = loaded ? loaded->index : nullptr;
    const bool to_check = loaded && loaded->folders_as_cached;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (loaded && !current_)
            current_ = std::move(loaded);
        else
            published = nullptr;
        loading_ = false;
    }
    idle_.notify_all();
    // Searches may use it from here on, checking each file as they go; this look at every file,
    // yielding to everything else, makes it trusted without them. The reading above kept its
    // priority: a first search may be waiting for it.
    lower_this_thread();
    // A search that begins meanwhile checks the files itself, as it replays the walk: this look
    // then gives way to it.
    const auto keep_going = [this] {
        return running_.load(std::memory_order_relaxed) &&
               !search_began_.load(std::memory_order_relaxed);
    };
    if (published == nullptr || !to_check || !files_as_recorded(*index, keep_going))
        return;
    std::lock_guard<std::mutex> guard(lock_);
    if (current_.get() != published || !current_->from_cache)
        return;
    current_->watcher->Drain();
    if (!current_->watcher->lossy() && current_->watcher->dirty()->empty())
        current_->from_cache = false;
}

void IndexService::WaitIdle()
{
    std::unique_lock<std::mutex> guard(lock_);
    idle_.wait(guard, [this] { return !building_ && !preloading_; });
}

uint64_t IndexService::index_bytes() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return current_ ? current_->index->Bytes() : 0;
}

double IndexService::last_build_seconds() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return build_seconds_;
}

bool IndexService::trusted() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return current_ && current_->watcher && !current_->from_cache;
}

void IndexService::set_watch_limit(size_t limit)
{
    std::lock_guard<std::mutex> guard(lock_);
    watch_limit_ = limit;
}

void IndexService::simulate_overflow()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (current_ && current_->watcher)
        current_->watcher->simulate_overflow();
}

}  // namespace trovex::index
