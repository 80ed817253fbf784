#include "search/ignore/RuleFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace trovex::ignore {

std::string read_rule_file(int dir_fd, const char* path, RuleFileLinks links)
{
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (links == RuleFileLinks::kRefuse)
        flags |= O_NOFOLLOW;
    int fd = openat(dir_fd, path, flags);
    if (fd < 0)
        return {};
    std::string bytes;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        try {
            size_t expected = static_cast<size_t>(st.st_size);
            bytes.resize(expected < kRuleFileCap ? expected : kRuleFileCap);
            size_t filled = 0;
            while (filled < bytes.size()) {
                ssize_t got = read(fd, bytes.data() + filled, bytes.size() - filled);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    break;
                filled += static_cast<size_t>(got);
            }
            bytes.resize(filled);
            // A file cut at the cap ends at its last whole line, not in a rule.
            if (expected > kRuleFileCap && filled == kRuleFileCap)
                bytes.resize(bytes.rfind('\n') + 1);
        } catch (const std::bad_alloc&) {
            bytes.clear();
        }
    }
    close(fd);
    return bytes;
}

}  // namespace trovex::ignore
