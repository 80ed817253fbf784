#include "search/Scanner.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "results/HListWindow.h"
#include "results/MatchList.h"
#include "search/FdSource.h"
#include "search/SearchCounters.h"
#include "search/SearchState.h"
#include "search/TextSearcher.h"

namespace {

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Files opened for reading by Sleuthex: counted on the search thread, read by anyone.
std::atomic<int64_t> scanned_files{0};

// Opens a path longer than the system takes in one call by walking it a directory at a time.
int open_long_path(const char* path, int flags)
{
    std::string_view rest(path);
    int dir = open(rest.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (dir >= 0) {
        while (!rest.empty() && rest.front() == '/')
            rest.remove_prefix(1);
        size_t slash = rest.find('/');
        std::string component(rest.substr(0, slash));
        if (slash == std::string_view::npos) {
            int fd = openat(dir, component.c_str(), flags);
            close(dir);
            return fd;
        }
        rest.remove_prefix(slash);
        int next = openat(dir, component.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        close(dir);
        dir = next;
    }
    return -1;
}

int open_any_length(const char* path, int flags)
{
    return strlen(path) < PATH_MAX ? open(path, flags) : open_long_path(path, flags);
}

// Opens for reading the node that `node` (an O_PATH descriptor) refers to, whatever became of
// its name since. Without /proc the name is opened again; the caller's fstat then guards.
int reopen_for_reading(int node, const char* path)
{
    char self[32];
    snprintf(self, sizeof self, "/proc/self/fd/%d", node);
    int fd = open(self, kReadFlags);
    if (fd < 0 && errno == ENOENT)
        fd = open_any_length(path, kReadFlags);
    return fd;
}

// Records the hits of one file under its row. Holds nothing beyond the call.
class HitRecorder : public HitSink {
  public:
    HitRecorder(BStringItem* file_row, size_t needle_length) : file_row_(file_row), needle_length_(needle_length)
    {
    }

    void OnHit(const TextHit& hit) override
    {
        found_ = true;
        if (match_list_full())
            return;
        // The hit's text goes through the shared line buffer, which bounds what one row keeps.
        size_t length = std::min(hit.text.size(), kFileBufferSize - 1);
        memcpy(file_buffer, hit.text.data(), length);
        file_buffer[length] = '\0';
        if (add_to_list(std::string_view(file_buffer, length), hit.line_number, false, hit.text_column,
                        needle_length_)) {
            listwindow->AddUnder(&match_list[num_items_in_list - 1]->item, file_row_);
            search_counters.hits.fetch_add(1, std::memory_order_relaxed);
        }
    }

    // Ends the file's search once nothing more can be recorded, as a stop does. A file row that
    // took the last slot still waits for its first hit, which decides whether the row stays.
    bool Done() const override { return found_ && match_list_full(); }

    bool found() const { return found_; }

  private:
    BStringItem* file_row_;  // not owned: the walk's file row
    size_t needle_length_;   // what each row marks at its occurrence
    bool found_ = false;
};

// The searcher of the current search string, kept from file to file so its block buffer is
// allocated once per search rather than once per file. Search thread only.
TextSearcher* searcher_for(std::string_view needle, bool ignore_case)
{
    static std::unique_ptr<TextSearcher> cached;
    static std::string cached_needle;
    static bool cached_ignore_case = false;
    if (!cached || cached_needle != needle || cached_ignore_case != ignore_case) {
        cached.reset(new (std::nothrow) TextSearcher(needle, ignore_case));
        cached_needle.assign(needle);
        cached_ignore_case = ignore_case;
    }
    return cached.get();
}

}  // namespace

int open_regular_file(const char* path, uint64_t* size, mode_t known_kind)
{
    if (known_kind != 0 && known_kind != S_IFREG && known_kind != S_IFLNK) {
        errno = 0;  // not a file to read: nothing failed
        return -1;
    }
    int fd;
    if (known_kind == S_IFREG) {
        fd = open_any_length(path, kReadFlags);
    } else {
        // An O_PATH descriptor follows the link but opens nothing: a device behind it is not
        // touched, so its kind can be looked at safely before it is opened for reading.
        int node = open_any_length(path, O_PATH | O_CLOEXEC);
        if (node < 0)
            return -1;
        struct stat st;
        if (fstat(node, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(node);
            errno = 0;
            return -1;
        }
        fd = reopen_for_reading(node, path);
        close(node);
    }
    if (fd < 0)
        return -1;
    // The descriptor is checked, not the name, so nothing swapped in after the walk looked at the
    // entry can make the search read a FIFO or a device.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = 0;
        return -1;
    }
    *size = static_cast<uint64_t>(st.st_size);
    return fd;
}

int64_t scanned_file_count()
{
    return scanned_files.load(std::memory_order_relaxed);
}

void reset_scanned_file_count()
{
    scanned_files.store(0, std::memory_order_relaxed);
}

bool Sleuthex(BStringItem* file_row, mode_t known_kind)
{
    if (!search_buffers_ready())
        return false;
    TextSearcher* searcher = searcher_for(search_settings.needle, search_settings.ignore_case);
    if (searcher == nullptr)
        return false;

    uint64_t size = 0;
    int fd = open_regular_file(filename, &size, known_kind);
    if (fd < 0) {
        // A file that fails to open is unreadable (denied, gone, a link that leads nowhere); what
        // is no regular file is simply not one to search.
        if (errno != 0)
            search_counters.unreadable.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    scanned_files.fetch_add(1, std::memory_order_relaxed);
    // Files of the kernel's own file systems report a size of 0 whatever they hold.
    FdSource source(fd, size > 0 ? size : FdSource::kUnknownSize);
    HitRecorder recorder(file_row, search_settings.needle.size());
    searcher->Search(source, recorder, &search_in_progress_flag);
    close(fd);
    return recorder.found();
}
