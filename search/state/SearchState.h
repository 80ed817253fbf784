#pragma once
// The options and working buffers that a search reads, shared between the options window (which
// writes them while no search runs) and the search thread (which reads them while one runs).
//
// Sharing rules, kept by every caller:
// 1. The search thread never reads the option flags, `search_string` or `file_scope_tokens`: it
//    reads its SearchJob, which Start_TVX builds from them once no earlier search thread runs
//    and before it spawns the new one. The options window may therefore write the shared values
//    at any time (a check box toggled while a cancelled search is still ending).
// 2. `filename` and `file_buffer` are allocated and freed with the others, and nothing reads or
//    writes them: the search keeps a file's path and a hit's text in buffers of its own. Their
//    sizes stay the bounds they name: the longest path searched and the most text a hit keeps.
// 3. `search_in_progress_flag` is the one value written on one thread while another reads it;
//    it is atomic and orders nothing else.

#include <atomic>
#include <cstddef>
#include <mutex>

#include "platform/storage/BPath.h"
#include "search/run/SearchReport.h"
#include "search/walk/Scanner.h"

// Capacities in bytes, terminator included.
constexpr size_t kSearchStringSize = 255;
constexpr size_t kFileScopeTokensSize = 255;
// Long enough for any path that a real tree holds; the scanner opens paths longer than the
// system's own limit component by component. A file whose path is longer is skipped.
constexpr size_t kFilenameSize = 65536;
constexpr size_t kFileBufferSize = 65535;
static_assert(kFilenameSize == trovex::run::kMaxReportedPath,
              "the delivery skips the paths that no buffer holds");
static_assert(kFileBufferSize - 1 == trovex::walk::kMaxHitText,
              "kFileBufferSize is the most text a hit keeps, terminated");

// The option flags. Written on the options window's thread while idle; read by the options window
// and by the search thread.
extern bool htvx_subdirectory_flag;
extern bool htvx_ignore_case_flag;
extern bool htvx_limit_file_scope_flag;
// Skip entries whose name begins with ".", those that ignore rules exclude, and binary files. On
// at start.
extern bool htvx_skip_filtered_flag;
// The search string is a regular expression rather than a literal. Off at start.
extern bool htvx_regex_flag;
// A hit counts only when no word character touches it on either side. Off at start.
extern bool htvx_whole_word_flag;
// Raised by Start_TVX just before it spawns the search thread, lowered by the options window on
// 'halt' (or at quit); the search thread goes on only while it is set.
extern std::atomic<bool> search_in_progress_flag;

// The buffers, owned by the application object (allocated in its constructor, freed in its
// destructor, never reallocated in between). Null before that.
extern char* search_string;      // kSearchStringSize: as typed, a literal or a regex
extern char* file_scope_tokens;  // kFileScopeTokensSize: the extension list as typed
extern char* filename;           // kFilenameSize: unused (rule 2)
extern char* file_buffer;        // kFileBufferSize: unused (rule 2)

// The directory last chosen in the chooser or handed to the application. Written on the main
// thread, read on the options window's thread; every access holds `selected_path_lock`.
extern BPath selected_path;
extern std::mutex selected_path_lock;
// The start directory of the running or last search: written and read by Start_TVX, which builds
// the SearchJob from it before the thread starts; the search thread reads its job, not this.
extern BPath TVX_start_path;

// The directory the program offers at start: "/boot/develop/headers" where it exists, otherwise
// the system's own headers, "/usr/include".
const char* default_start_directory();

// True when all four buffers are allocated; no search starts otherwise.
bool search_buffers_ready();
