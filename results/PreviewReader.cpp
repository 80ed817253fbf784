/*
 * Opens a file, reads the lines around a hit on a thread of its own and posts a message to the
 * window when they are there to take. Request puts a numbered request in one slot, Run reads it
 * through the opener and leaves the result in a second slot, and Take empties that one. Both slots
 * are shared under the mutex, and a newer request overwrites the slot and so stops the read under
 * way.
 */
#include "results/PreviewReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/appkit/BLooper.h"
#include "search/source/FdSource.h"

namespace {

// A file's descriptor and its bytes; the descriptor is closed with the source.
class OpenFileSource : public trovex::source::ByteSource {
  public:
    OpenFileSource(int fd, uint64_t size) : fd_(fd), bytes_(fd, size) {}
    ~OpenFileSource() override { close(fd_); }
    // A copy would close the same descriptor a second time.
    OpenFileSource(const OpenFileSource&) = delete;
    OpenFileSource& operator=(const OpenFileSource&) = delete;
    ssize_t Read(char* buf, size_t cap) override { return bytes_.Read(buf, cap); }

  private:
    int fd_;
    trovex::source::FdSource bytes_;
};

}  // namespace

std::unique_ptr<trovex::source::ByteSource> open_preview_file(const std::string& path,
                                                              std::string* problem)
{
    // Not blocking: a path that has become a FIFO since the search must not hold the reader.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        *problem = errno == ENOENT ? "it is no longer there"
                                   : std::string("it cannot be read: ") + std::strerror(errno);
        return nullptr;
    }
    struct stat status {};
    // Checked on the descriptor, so the file tested is the one read; a directory also opens with
    // O_RDONLY and is turned away here.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        *problem = "it is no longer a file";
        return nullptr;
    }
    return std::make_unique<OpenFileSource>(fd, static_cast<uint64_t>(status.st_size));
}

PreviewReader::PreviewReader(BLooper* window, uint32_t done_what, PreviewOpener opener)
    : window_(window), done_what_(done_what), opener_(std::move(opener)),
      thread_([this](std::stop_token stop) { Run(stop); })
{
}

PreviewReader::~PreviewReader()
{
    // The stop request ends the wait and, through stopped, a read between its chunks; the join
    // keeps the members alive until Run has left them.
    thread_.request_stop();
    wake_.notify_all();
    thread_.join();
}

uint64_t PreviewReader::Request(std::string path, PreviewHit hit)
{
    uint64_t serial = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        serial = next_serial_++;
        // A request still waiting here is dropped and gets no message.
        pending_ = Pending{serial, std::move(path), std::move(hit)};
    }
    wake_.notify_all();
    return serial;
}

std::optional<PreviewReader::Result> PreviewReader::Take()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A plain move would leave the optional engaged, and the next Take would return an emptied
    // result.
    return std::exchange(result_, std::nullopt);
}

bool PreviewReader::Superseded(uint64_t serial)
{
    // Takes the mutex itself, so the caller must not hold it.
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.has_value() && pending_->serial != serial;
}

void PreviewReader::Run(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        Pending request;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return pending_.has_value(); }))
                return;
            request = *pending_;
        }
        Result result{request.serial, request.path, {}};
        auto stopped = [&] { return stop.stop_requested() || Superseded(request.serial); };
        std::string problem;
        if (std::unique_ptr<trovex::source::ByteSource> source = opener_(request.path, &problem))
            result.text = read_preview_text(*source, request.hit, stopped);
        else
            result.text.problem = problem;
        if (stopped())
            continue;  // a newer request is waiting, or the window is going
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A request may arrive after the check above: if 2 comes while 1 is being stored, the
            // slot keeps 2 and the next round reads it.
            if (pending_.has_value() && pending_->serial == request.serial)
                pending_.reset();
            result_ = std::move(result);
        }
        // Posted after the result is stored, so that Take finds it; two quick results can leave
        // the second message with nothing to take.
        window_->PostMessage(done_what_);
    }
}
