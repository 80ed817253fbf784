/*
 * Turns path strings into normal absolute ones and runs stat, open and readlink on them even when
 * they are too long for one kernel call. A long path is split into parent and leaf: the parent is
 * opened piece by piece, and the call is then made on the leaf relative to that descriptor.
 * Normalizing works on the text alone, while ResolvePath() asks the file system about each
 * component and follows links. StatPath() and ReadLink() return an errno value, OpenPath() returns
 * -1 with errno set, and ResolvePath() returns a status_t.
 */
#include "platform/storage/internal/PosixFiles.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace kit_internal {

namespace {

// Paths shorter than this go to the kernel whole; longer ones are walked with openat.
constexpr size_t kDirectLimit = PATH_MAX - 1;
// How much of a long path one openat resolves: well under PATH_MAX, and more than NAME_MAX so
// that a single component always fits.
constexpr size_t kChunk = 2048;
// As the kernel: more links than this in one resolution is a loop.
constexpr int kMaxLinks = 40;

// Closes a descriptor on scope exit, keeping errno as it was.
class FdCloser {
  public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser()
    {
        if (fd_ >= 0) {
            const int saved = errno;
            close(fd_);
            errno = saved;
        }
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// An O_PATH descriptor of the directory `dir` (absolute, normal, of any length), or -1 with errno.
int OpenDirectoryChain(const std::string& dir)
{
    // O_PATH is enough here because the descriptor only serves as a base for the *at calls, and it
    // needs no read permission on the directory.
    int fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    size_t pos = 1;
    while (fd >= 0 && pos < dir.size()) {
        size_t end = pos + kChunk;
        if (end >= dir.size()) {
            end = dir.size();
        } else {
            // Cuts at the last slash within reach. With pos 1 and slashes at 1500 and 2100, the
            // search starts at 2049 and finds 1500, so this part is characters 1 to 1499 and the
            // next begins at 1501.
            end = dir.rfind('/', end);
            if (end == std::string::npos || end <= pos) {
                end = dir.find('/', pos);  // a component longer than a chunk: the kernel refuses it
                if (end == std::string::npos)
                    end = dir.size();
            }
        }
        const std::string part = dir.substr(pos, end - pos);
        const int next = openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // close() may overwrite the errno of a failed openat, which the caller reads once the -1
        // in `next` has ended the loop.
        const int saved = errno;
        close(fd);
        errno = saved;
        fd = next;
        pos = end + 1;
    }
    return fd;
}

// Drops empty components, so "/a//b/" gives "a" and "b", but keeps "." and ".." for ResolvePath()
// to handle in order.
std::vector<std::string> SplitComponents(std::string_view path)
{
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos < path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > pos)
            parts.emplace_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

std::string JoinComponents(const std::vector<std::string>& parts)
{
    if (parts.empty())
        return "/";
    std::string out;
    for (const std::string& part : parts) {
        out += '/';
        out += part;
    }
    return out;
}

}  // namespace

// Errors without a case of their own, such as ELOOP, become B_ERROR.
status_t StatusFromErrno(int error)
{
    switch (error) {
    case 0:
        return B_OK;
    case ENOENT:
        return B_ENTRY_NOT_FOUND;
    case ENOTDIR:
        return B_NOT_A_DIRECTORY;
    case EACCES:
    case EPERM:
        return B_PERMISSION_DENIED;
    case ENAMETOOLONG:
        return B_NAME_TOO_LONG;
    case ENOMEM:
        return B_NO_MEMORY;
    case EINVAL:
        return B_BAD_VALUE;
    default:
        return B_ERROR;
    }
}

// Keeps a stack of components that ".." pops: "/a//b/../c/" becomes "/a/c". At the root ".." has
// nothing to pop and is ignored, and an empty stack gives "/". Links are not consulted, so the
// result can name another entry than the kernel would reach if "b" were a link.
std::string NormalizeLexically(std::string_view absolute)
{
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (pos < absolute.size()) {
        size_t end = absolute.find('/', pos);
        if (end == std::string_view::npos)
            end = absolute.size();
        const std::string_view part = absolute.substr(pos, end - pos);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    if (parts.empty())
        return "/";
    std::string out;
    out.reserve(absolute.size());
    for (std::string_view part : parts) {
        out += '/';
        out += part;
    }
    return out;
}

bool MakeAbsolute(const char* path, std::string* absolute)
{
    if (path[0] == '/') {
        *absolute = NormalizeLexically(path);
        return true;
    }
    // getcwd reports ERANGE when the buffer is too small, so it doubles until the directory fits;
    // any other error ends the call with `absolute` untouched.
    std::string cwd(256, '\0');
    while (getcwd(cwd.data(), cwd.size()) == nullptr) {
        if (errno != ERANGE)
            return false;
        cwd.resize(cwd.size() * 2);
    }
    // Cuts the unused zero bytes, which would otherwise stay in the string ahead of the appended
    // path.
    cwd.resize(cwd.find('\0'));
    cwd += '/';
    cwd += path;
    *absolute = NormalizeLexically(cwd);
    return true;
}

std::string ParentOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == 0 || slash == std::string::npos)
        return "/";
    return path.substr(0, slash);
}

// The view points into `path`, so the string must outlive it.
std::string_view LeafOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    return std::string_view(path).substr(slash + 1);
}

int StatPath(const std::string& path, struct stat* st, bool follow_links)
{
    if (path.size() < kDirectLimit) {
        const int rc = follow_links ? stat(path.c_str(), st) : lstat(path.c_str(), st);
        return rc == 0 ? 0 : errno;
    }
    // Only the last component is subject to `follow_links`; links among the parents are followed
    // either way, as in the direct calls.
    FdCloser parent(OpenDirectoryChain(ParentOf(path)));
    if (parent.get() < 0)
        return errno;
    const std::string leaf(LeafOf(path));
    const int rc = fstatat(parent.get(), leaf.c_str(), st, follow_links ? 0 : AT_SYMLINK_NOFOLLOW);
    return rc == 0 ? 0 : errno;
}

int OpenPath(const std::string& path, int flags)
{
    if (path.size() < kDirectLimit)
        return open(path.c_str(), flags | O_CLOEXEC);
    if (path == "/")
        return open("/", flags | O_CLOEXEC);
    // The parent descriptor closes on return, after openat has run; FdCloser keeps errno intact
    // for the caller.
    FdCloser parent(OpenDirectoryChain(ParentOf(path)));
    if (parent.get() < 0)
        return -1;
    const std::string leaf(LeafOf(path));
    return openat(parent.get(), leaf.c_str(), flags | O_CLOEXEC);
}

int ReadLink(const std::string& path, std::string* target)
{
    int dir_fd = AT_FDCWD;
    std::string name = path;
    FdCloser parent(path.size() < kDirectLimit ? -1 : OpenDirectoryChain(ParentOf(path)));
    if (path.size() >= kDirectLimit) {
        if (parent.get() < 0)
            return errno;
        dir_fd = parent.get();
        name = std::string(LeafOf(path));
    }
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = readlinkat(dir_fd, name.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return errno;
        // readlinkat cuts silently and adds no terminator, so only a count below the buffer size
        // proves the target complete. A target of exactly 256 bytes is read again with 512.
        if (static_cast<size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<size_t>(n));
            *target = std::move(buffer);
            return 0;
        }
        buffer.resize(buffer.size() * 2);  // the target may have been cut: read it again
    }
}

status_t ResolvePath(const std::string& path, std::string* resolved)
{
    // Components still to resolve, the next one last.
    std::vector<std::string> pending = SplitComponents(path);
    // Reversed so that the next component can be taken off the back cheaply, and a link's target
    // pushed on top of what remains.
    std::vector<std::string> todo(pending.rbegin(), pending.rend());
    std::vector<std::string> done;
    int links = 0;
    while (!todo.empty()) {
        std::string part = todo.back();
        todo.pop_back();
        if (part == ".")
            continue;
        if (part == "..") {
            if (!done.empty())
                done.pop_back();  // `done` holds no links, so ".." is lexical from here
            continue;
        }
        done.push_back(std::move(part));
        const std::string candidate = JoinComponents(done);
        struct stat st;
        const int error = StatPath(candidate, &st, false);
        if (error == ENOENT && todo.empty())
            break;  // a missing last component is kept as given
        if (error != 0)
            return StatusFromErrno(error);
        if (S_ISLNK(st.st_mode)) {
            // The count covers the whole resolution, so the 41st link fails even when the links
            // lie in different components.
            if (++links > kMaxLinks)
                return B_ERROR;
            std::string target;
            const int link_error = ReadLink(candidate, &target);
            if (link_error != 0)
                return StatusFromErrno(link_error);
            // A relative target starts from the directory holding the link, an absolute one from
            // the root. For "/a/l/x" with "l" leading to "../b", `done` drops "l", ".." then drops
            // "a", and "b" and "x" follow, giving "/b/x".
            done.pop_back();
            if (!target.empty() && target[0] == '/')
                done.clear();
            const std::vector<std::string> parts = SplitComponents(target);
            todo.insert(todo.end(), parts.rbegin(), parts.rend());
            continue;
        }
        // Without this check "file/.." would resolve, since ".." is popped without asking the file
        // system.
        if (!todo.empty() && !S_ISDIR(st.st_mode))
            return B_NOT_A_DIRECTORY;
    }
    *resolved = JoinComponents(done);
    return B_OK;
}

}  // namespace kit_internal
