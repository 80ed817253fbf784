#include "search/Scanner.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "results/HListWindow.h"
#include "results/MatchList.h"
#include "search/FdSource.h"
#include "search/SearchState.h"
#include "search/TextSearcher.h"

namespace {

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Opens a path longer than the system takes in one call by walking it a directory at a time.
int open_long_path(const char* path)
{
    std::string_view rest(path);
    int dir = open(rest.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (dir >= 0) {
        while (!rest.empty() && rest.front() == '/')
            rest.remove_prefix(1);
        size_t slash = rest.find('/');
        std::string component(rest.substr(0, slash));
        if (slash == std::string_view::npos) {
            int fd = openat(dir, component.c_str(), kReadFlags);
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

// Records the hits of one file under its row. Holds nothing beyond the call.
class HitRecorder : public HitSink {
  public:
    explicit HitRecorder(BStringItem* file_row) : file_row_(file_row) {}

    void OnHit(const TextHit& hit) override
    {
        found_ = true;
        if (match_list_full())
            return;
        // The hit's text goes through the shared line buffer, which bounds what one row keeps.
        size_t length = std::min(hit.text.size(), kFileBufferSize - 1);
        memcpy(file_buffer, hit.text.data(), length);
        file_buffer[length] = '\0';
        if (add_to_list(file_buffer, hit.line_number, false))
            listwindow->AddUnder(match_list[num_items_in_list - 1]->item.get(), file_row_);
    }

    bool found() const { return found_; }

  private:
    BStringItem* file_row_;  // not owned: the walk's file row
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

int open_regular_file(const char* path, uint64_t* size)
{
    int fd = strlen(path) < PATH_MAX ? open(path, kReadFlags) : open_long_path(path);
    if (fd < 0)
        return -1;
    // The descriptor is checked, not the name, so nothing swapped in after the walk looked at the
    // entry can make the search read a FIFO or a device.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    *size = static_cast<uint64_t>(st.st_size);
    return fd;
}

bool Sleuthex(BStringItem* file_row)
{
    if (!search_buffers_ready())
        return false;
    TextSearcher* searcher = searcher_for(search_string, htvx_ignore_case_flag);
    if (searcher == nullptr)
        return false;

    uint64_t size = 0;
    int fd = open_regular_file(filename, &size);
    if (fd < 0)
        return false;
    // Files of the kernel's own file systems report a size of 0 whatever they hold.
    FdSource source(fd, size > 0 ? size : FdSource::kUnknownSize);
    HitRecorder recorder(file_row);
    searcher->Search(source, recorder, &search_in_progress_flag);
    close(fd);
    return recorder.found();
}
