#include "search/walk/ThreadFiles.h"

#include <sched.h>
#include <sys/prctl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace trovex::walk {

namespace {

// The thread checker keeps one record per descriptor number for the whole process: threads that
// each open and close the same numbers in tables of their own look to it like races on one
// descriptor. Its builds keep the shared table, whose use by the same code it checks.
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadChecker = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadChecker = true;
#else
constexpr bool kThreadChecker = false;
#endif
#else
constexpr bool kThreadChecker = false;
#endif

}  // namespace

ReaderMode reader_mode_from_environment()
{
    const char* setting = getenv("TROVEX_READER");
    if (setting == nullptr)
        return ReaderMode::kPrivate;
    if (strcmp(setting, "plain") == 0)
        return ReaderMode::kPlain;
    if (strcmp(setting, "refused") == 0)
        return ReaderMode::kRefused;
    return ReaderMode::kPrivate;
}

bool take_private_files(ReaderMode mode)
{
    if (mode == ReaderMode::kPlain || kThreadChecker)
        return false;
    if (mode == ReaderMode::kRefused || unshare(CLONE_FILES) != 0)
        return false;  // a seccomp profile or an old kernel: the shared table it is
    // Changing any credential gives the thread a copy of its own, which its opens then take
    // their references on. Keep-capabilities is off already; setting it again changes nothing
    // else. A refusal costs only speed.
    (void)prctl(PR_SET_KEEPCAPS, 0, 0, 0, 0);
    return true;
}

}  // namespace trovex::walk
