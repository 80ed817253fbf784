#include "search/walk/Scanner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "search/source/FdSource.h"
#include "search/source/TextFileSource.h"
#include "search/walk/LongPath.h"
#include "search/walk/RangeLines.h"
#include "search/walk/RangeSource.h"

namespace trovex::walk {

namespace {

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

int open_entry(const FileToScan& file, int flags)
{
    return file.folder_fd >= 0 ? openat(file.folder_fd, file.name, flags)
                               : open_any_length(file.name, flags);
}

// Opens for reading the node that `node` (an O_PATH descriptor) refers to, whatever became of
// its name since. Without /proc the name is opened again; the caller's fstat then guards. The
// thread's own view: a worker's descriptor table may be its own.
int reopen_for_reading(int node, const FileToScan& file)
{
    char self[40];
    snprintf(self, sizeof self, "/proc/thread-self/fd/%d", node);
    int fd = open(self, kReadFlags);
    if (fd < 0 && errno == ENOENT)
        fd = open_entry(file, kReadFlags);
    return fd;
}

// Hands the hits on with no more of a line than a hit keeps, and notes whether there was one.
class BoundedHits : public match::HitSink {
  public:
    explicit BoundedHits(match::HitSink& sink) : sink_(sink) {}
    void OnHit(const match::TextHit& hit) override
    {
        found_ = true;
        match::TextHit bounded = hit;
        bounded.text = hit.text.substr(0, kMaxHitText);
        sink_.OnHit(bounded);
    }
    bool found() const { return found_; }

  private:
    match::HitSink& sink_;
    bool found_ = false;
};

// Tells the hook before every read of `file`; reads nothing once the hook or anyone has stopped
// the search.
class HookedSource : public source::ByteSource {
  public:
    HookedSource(source::ByteSource& file, const ScanControl& control)
        : file_(file), control_(control)
    {
    }
    ssize_t Read(char* buf, size_t cap) override
    {
        control_.hook->BeforeRead();
        if (control_.stop != nullptr && control_.stop->Stopped())
            return 0;
        return file_.Read(buf, cap);
    }

  private:
    source::ByteSource& file_;
    const ScanControl& control_;
};

}  // namespace

int open_regular_file(const FileToScan& file, struct stat* st)
{
    const mode_t kind = file.known_kind;
    if (kind != 0 && kind != S_IFREG && kind != S_IFLNK) {
        errno = 0;  // not a file to read: nothing failed
        return -1;
    }
    int fd;
    if (kind == S_IFREG) {
        fd = open_entry(file, kReadFlags);
    } else {
        // An O_PATH descriptor follows the link but opens nothing: a device behind it is not
        // touched, so its kind can be looked at safely before it is opened for reading.
        const int node = open_entry(file, O_PATH | O_CLOEXEC);
        if (node < 0)
            return -1;
        struct stat node_st;
        if (fstat(node, &node_st) != 0 || !S_ISREG(node_st.st_mode)) {
            close(node);
            errno = 0;
            return -1;
        }
        fd = reopen_for_reading(node, file);
        close(node);
    }
    if (fd < 0)
        return -1;
    // The descriptor is checked, not the name, so nothing swapped in after the walk looked at the
    // entry can make the search read a FIFO or a device.
    if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        close(fd);
        errno = 0;
        return -1;
    }
    return fd;
}

FileScan Sleuthex(const FileToScan& file, match::FileSearcher& searcher, match::HitSink& sink,
                  const ScanControl& control)
{
    FileScan scan;
    struct stat st {};
    const int fd = open_regular_file(file, &st);
    if (fd < 0) {
        scan.unreadable = errno != 0;
        return scan;
    }
    scan.stamp = source::FileStamp::Of(st);
    if (control.hook != nullptr)
        control.hook->Opened(scan.stamp);
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    // Files of the kernel's own file systems report a size of 0 whatever they hold.
    source::FdSource source(fd, size > 0 ? size : source::FdSource::kUnknownSize);
    source::TextFileSource text(source, control.skip_binary);
    source::ByteSource* read = &text;
    match::HitSink* found = &sink;
    std::optional<RangeSource> parts;
    std::optional<RangeLines> renumbered;
    if (control.ranges != nullptr && control.ranges->file == scan.stamp) {
        read = &parts.emplace(fd, control.ranges->ranges);
        found = &renumbered.emplace(control.ranges->ranges, sink);
    }
    std::optional<HookedSource> hooked;
    if (control.hook != nullptr)
        read = &hooked.emplace(*read, control);
    BoundedHits hits(*found);
    const match::SearchResult result = searcher.Search(*read, hits, control.stop);
    close(fd);
    scan.skipped_as_binary = text.skipped_whole();
    scan.found = hits.found();
    scan.read_error = result.read_error;
    scan.read = result.read_error == 0;
    scan.unreadable = result.read_error != 0;
    return scan;
}

}  // namespace trovex::walk
