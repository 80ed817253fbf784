#pragma once
// Reads the preview's lines off the window's thread: the window asks for a hit's lines, goes on,
// and takes them when the reader's done message arrives. Only the newest request counts: one
// asked for while another is read stops that read between its reads, so moving quickly through
// the rows reads only the row the user stops at, and a huge file or a slow disk keeps only the
// reader waiting.
//
// Threads: Request and Take on the window's thread; the reading on the reader's own thread, which
// posts `done_what` to the window after each request it has read. The requests and the result are
// handed over under an internal mutex.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "results/PreviewText.h"
#include "search/source/ByteSource.h"

class BLooper;

// Opens a file for the preview: a source of its bytes, or null with *problem set. Called on the
// reader's thread. Tests give one of their own (a source that stalls).
using PreviewOpener = std::function<std::unique_ptr<trovex::source::ByteSource>(
    const std::string& path, std::string* problem)>;

// The opener of real files: a regular file's bytes as they are now.
std::unique_ptr<trovex::source::ByteSource> open_preview_file(const std::string& path,
                                                              std::string* problem);

class PreviewReader {
  public:
    struct Result {
        uint64_t serial = 0;  // the request's, as Request returned it
        std::string path;
        PreviewText text;
    };

    // `window` (not owned) outlives the reader and hears `done_what`.
    PreviewReader(BLooper* window, uint32_t done_what, PreviewOpener opener);
    ~PreviewReader();  // stops a read and waits for the thread

    // Asks for the lines around `hit` in `path`, in place of any request not yet read; returns the
    // request's serial.
    uint64_t Request(std::string path, PreviewHit hit);
    // The newest result read, once; none when there is none new.
    std::optional<Result> Take();

  private:
    struct Pending {
        uint64_t serial = 0;
        std::string path;
        PreviewHit hit;
    };
    void Run(std::stop_token stop);
    bool Superseded(uint64_t serial);

    BLooper* window_;
    uint32_t done_what_;
    PreviewOpener opener_;
    std::mutex mutex_;  // guards the members below
    std::condition_variable_any wake_;
    std::optional<Pending> pending_;
    std::optional<Result> result_;
    uint64_t next_serial_ = 1;
    std::jthread thread_;  // last: started once the rest is ready
};
