#pragma once
// The file scanner: every file a search reads is opened and searched here, by the search thread
// and by its workers alike.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "search/match/FileSearcher.h"
#include "search/match/HitSink.h"
#include "search/match/StopToken.h"
#include "search/source/FileStamp.h"
#include "search/walk/TextRanges.h"

namespace trovex::walk {

// The most of a line's text that a hit keeps (a line shown whole is at most as long); the
// scanner cuts a longer one, so a row's text stays bounded whatever the searcher hands it.
constexpr size_t kMaxHitText = 65534;

// Told before every read of a file being scanned, on the scanning thread: a worker hands the hits
// found so far over, the search thread looks at its clock. May stop the search. Must not throw.
class ReadHook {
  public:
    virtual ~ReadHook() = default;
    virtual void BeforeRead() = 0;
    // Told once the file is open, before its first read: the version of it that the scan reads.
    virtual void Opened(const source::FileStamp& stamp) { (void)stamp; }
};

// How one file is scanned, besides what is searched for.
struct ScanControl {
    const match::StopToken* stop = nullptr;  // ends the scan once stopped; may be null
    ReadHook* hook = nullptr;                // may be null
    // Every file is read as TextFileSource reads it (UTF-16 with a byte-order mark decoded); with
    // this, a binary file's is ended at its first block that holds a NUL.
    bool skip_binary = false;
    // Only these parts of the file are searched when it is still the version they were taken
    // from (a file whose text is its bytes, with no NUL when binary files are skipped); its hits
    // come out as its whole search gives them. May be null: the file is read whole.
    const TextRanges* ranges = nullptr;
};

// What scanning one file came to.
struct FileScan {
    bool found = false;  // at least one occurrence, whether or not each was recorded
    bool read = false;   // a regular file was opened and read to its end (or to a stop)
    // It could not be opened (denied, gone, a link leading nowhere) or its reading failed. A
    // file that fails part way keeps the hits before the failure: they were handed on.
    bool unreadable = false;
    int read_error = 0;  // the errno of the read that failed, 0 when none did
    // Skipping binary files, it held a NUL in its first block: nothing of it was searched.
    bool skipped_as_binary = false;
    // The version of the file that was read, from the descriptor it was read through; not taken
    // when it was not opened.
    source::FileStamp stamp;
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
// on it, and a FIFO would block. The search ends early once `control.stop` is stopped, its hook
// told before every read. A read error ends it too: the hits before it stay handed on, and the
// file is unreadable, not read.
FileScan Sleuthex(const FileToScan& file, match::FileSearcher& searcher, match::HitSink& sink,
                  const ScanControl& control = {});

// Opens `file` for reading the way the scanner does, checking the opened descriptor again
// against a swap in between. The descriptor, or -1; `st` receives the opened file's status (its
// size at open, and what its stamp is taken from). errno is 0 when the entry is no regular file
// (nothing failed), and says why otherwise.
int open_regular_file(const FileToScan& file, struct stat* st);

}  // namespace trovex::walk
