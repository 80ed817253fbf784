#pragma once
// The file scanner: every file a search reads is opened and searched here, by the search thread
// and by its workers alike.

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "search/match/FileSearcher.h"
#include "search/match/HitSink.h"
#include "search/source/ByteSource.h"

namespace trovex::walk {

// The most of a line's text that a hit keeps (a line shown whole is at most as long); the
// scanner cuts a longer one, so a row's text stays bounded whatever the searcher hands it.
constexpr size_t kMaxHitText = 65534;

// Stands between a file's bytes and its searcher, for one file at a time: sees every read (a
// stop, a clock) and may hand the searcher other bytes than the file's (a decoding; none for a
// file it finds no text in).
class SourceStage {
  public:
    virtual ~SourceStage() = default;
    // The source the searcher reads instead of `file`, valid until the scan of `file` is over.
    virtual source::ByteSource& Wrap(source::ByteSource& file) = 0;
};

// What scanning one file came to.
struct FileScan {
    bool found = false;  // at least one occurrence, whether or not each was recorded
    bool read = false;   // a regular file was opened and read to its end (or to a stop)
    // It could not be opened (denied, gone, a link leading nowhere) or its reading failed. A
    // file that fails part way keeps the hits before the failure: they were handed on.
    bool unreadable = false;
    int read_error = 0;  // the errno of the read that failed, 0 when none did
};

// The entry to scan: `name` in the folder open as `folder_fd`, or with -1 the path `name`,
// of any length. `known_kind` is its kind (S_IFMT bits) as the listing gave it, sparing a look
// at the node: S_IFREG is opened at once, any other kind but S_IFLNK yields nothing without a
// system call, and S_IFLNK or 0 (not known) is looked at first.
struct FileToScan {
    int folder_fd = -1;
    const char* name = nullptr;
    mode_t known_kind = 0;
};

// Searches `file` with `searcher` and hands every occurrence to `sink`, in order, its text cut to
// kMaxHitText. Only a regular file (or a link to one) is ever opened: opening a device can act
// on it, and a FIFO would block. `stage`, when not null, wraps the file's bytes; the search ends
// early once `keep_going` is lowered (not owned; may be null) or the sink is done. A read error
// ends it too: the hits before it stay handed on, and the file is unreadable, not read.
FileScan Sleuthex(const FileToScan& file, match::FileSearcher& searcher, match::HitSink& sink,
                  SourceStage* stage = nullptr, const std::atomic<bool>* keep_going = nullptr);

// Opens `file` for reading the way the scanner does, checking the opened descriptor again
// against a swap in between. The descriptor, or -1; `size` receives the file's size at open.
// errno is 0 when the entry is no regular file (nothing failed), and says why otherwise.
int open_regular_file(const FileToScan& file, uint64_t* size);

}  // namespace trovex::walk
