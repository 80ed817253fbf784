#include "search/ignore/RuleFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace trovex::ignore {

namespace {

enum class PastLimit {
    kSkipFile,  // a file of `limit` bytes or more reads as empty
    kCutLine,   // its first `limit` bytes are read, up to the last whole line
};

// Fills `bytes` from `fd`; the count read, short if the file ended early or a read failed.
size_t read_into(int fd, std::string& bytes)
{
    size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t got = read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += static_cast<size_t>(got);
    }
    return filled;
}

// The size is taken before the read, as git does: a file that grows meanwhile is read up to
// its size then, one that shrinks reads as empty (git reads it as no file).
std::string read_regular_file(int fd, size_t limit, PastLimit past_limit)
{
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const auto size = static_cast<size_t>(st.st_size);
    if (size >= limit && past_limit == PastLimit::kSkipFile)
        return {};
    std::string bytes;
    try {
        bytes.resize(size < limit ? size : limit);
    } catch (const std::bad_alloc&) {
        return {};
    }
    const size_t filled = read_into(fd, bytes);
    if (filled < bytes.size() && past_limit == PastLimit::kSkipFile)
        return {};
    bytes.resize(filled);
    // A file cut at the cap ends at its last whole line, not in a rule.
    if (size > limit && filled == limit)
        bytes.resize(bytes.rfind('\n') + 1);
    return bytes;
}

std::string read_file(int dir_fd, const char* path, RuleFileLinks links, size_t limit,
                      PastLimit past_limit)
{
    // O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (links == RuleFileLinks::kRefuse)
        flags |= O_NOFOLLOW;
    int fd = openat(dir_fd, path, flags);
    if (fd < 0)
        return {};
    std::string bytes = read_regular_file(fd, limit, past_limit);
    close(fd);
    return bytes;
}

}  // namespace

std::string read_rule_file(int dir_fd, const char* path, RuleFileLinks links)
{
    return read_file(dir_fd, path, links, kRuleFileLimit, PastLimit::kSkipFile);
}

std::string read_setup_file(int dir_fd, const char* path, RuleFileLinks links)
{
    return read_file(dir_fd, path, links, kSetupFileCap, PastLimit::kCutLine);
}

}  // namespace trovex::ignore
