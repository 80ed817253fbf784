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

#include "search/FdSource.h"
#include "search/LongPath.h"
#include "search/SearchCounters.h"
#include "search/SearchReport.h"
#include "search/SearchState.h"
#include "search/TextSearcher.h"

namespace {

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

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

// Reports the hits of one file. Holds nothing beyond the call.
class HitRecorder : public HitSink {
  public:
    HitRecorder(SearchReport* report, size_t needle_length)
        : report_(report), needle_length_(needle_length)
    {
    }

    void OnHit(const TextHit& hit) override
    {
        found_ = true;
        if (report_->Full())
            return;
        // No row keeps more of a line than the shared line buffer holds.
        if (report_->AddHit(hit.line_number, hit.text.substr(0, kFileBufferSize - 1),
                            hit.text_column, needle_length_))
            search_counters.hits.fetch_add(1, std::memory_order_relaxed);
    }

    // Ends the file's search once nothing more can be recorded, as a stop does. A file row that
    // took the last slot still waits for its first hit, which decides whether the row stays.
    bool Done() const override { return found_ && report_->Full(); }

    bool found() const { return found_; }

  private:
    SearchReport* report_;  // not owned
    size_t needle_length_;  // what each row marks at its occurrence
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
    return search_counters.files_searched.load(std::memory_order_relaxed);
}

void reset_scanned_file_count()
{
    search_counters.files_searched.store(0, std::memory_order_relaxed);
}

bool Sleuthex(SearchReport* report, mode_t known_kind)
{
    if (!search_buffers_ready() || report == nullptr)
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
    search_counters.files_searched.fetch_add(1, std::memory_order_relaxed);
    // Files of the kernel's own file systems report a size of 0 whatever they hold.
    FdSource source(fd, size > 0 ? size : FdSource::kUnknownSize);
    HitRecorder recorder(report, search_settings.needle.size());
    searcher->Search(source, recorder, &search_in_progress_flag);
    close(fd);
    return recorder.found();
}
