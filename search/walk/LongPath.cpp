/*
 * Opens a short path in one call, and a longer one piece by piece, holding one folder descriptor
 * that each step replaces.
 */
#include "search/walk/LongPath.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace trovex::walk {

int open_any_length(const char* path, int flags)
{
    std::string_view rest(path);
    if (rest.size() < PATH_MAX)
        return open(path, flags);
    int dir = open(rest.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (dir >= 0) {
        // A leading slash would make the rest absolute, and openat would then ignore dir.
        while (!rest.empty() && rest.front() == '/')
            rest.remove_prefix(1);
        if (rest.size() < PATH_MAX) {
            int fd = openat(dir, std::string(rest).c_str(), flags);
            close(dir);
            return fd;
        }
        // The slash found is at index PATH_MAX - 1 at most, which leaves the piece room for its
        // terminating NUL.
        size_t cut = rest.rfind('/', PATH_MAX - 1);
        if (cut == std::string_view::npos || cut == 0) {
            close(dir);
            return -1;  // one name longer than the system allows
        }
        int next =
            openat(dir, std::string(rest.substr(0, cut)).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        close(dir);
        dir = next;
        rest.remove_prefix(cut);
    }
    return -1;
}

}  // namespace trovex::walk
