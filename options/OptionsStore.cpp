/*
 * Picks the options file's path from the user's folders, then loads and saves the text that
 * ParseRememberedOptions and FormatRememberedOptions convert. Loading reads the whole file into
 * memory before parsing it; saving fills a temporary file and renames it last. Apart from an empty
 * path or, on loading, a missing file, a failure leaves a note on standard error as well as an
 * empty or false result.
 */
#include "options/OptionsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace {

// The most bytes an options file takes: seven paths of the longest a search takes, and more.
constexpr size_t kMaxStoreBytes = 1 << 20;

void note(const std::string& path, const std::string& what)
{
    std::fprintf(stderr, "trovex: %s: %s; the options start as they are by default\n", path.c_str(),
                 what.c_str());
}

void note_write(const std::string& path, const std::string& what)
{
    std::fprintf(stderr, "trovex: cannot store the options in %s: %s\n", path.c_str(),
                 what.c_str());
}

bool write_all(int fd, std::string_view bytes)
{
    // write may take only part of the bytes, so what it took is dropped from the front and the
    // rest is tried again.
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// The whole file, or nothing with errno set (EFBIG for one too large to be ours).
std::optional<std::string> read_whole(const std::string& path)
{
    // O_NONBLOCK keeps open from waiting for a writer when the path names a FIFO; the regular-file
    // check below then turns it away.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    // Cleared so that zero after fstat means the path is no regular file, for which EISDIR or
    // EINVAL is chosen below.
    errno = 0;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno != 0 ? errno : (S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        close(fd);
        errno = error;
        return std::nullopt;
    }
    std::string text;
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        // Tested before the append, so the text never exceeds 1 << 20 bytes; a file of exactly
        // that size still loads.
        if (got < 0 || text.size() + static_cast<size_t>(got) > kMaxStoreBytes) {
            const int error = got < 0 ? errno : EFBIG;
            close(fd);
            errno = error;
            return std::nullopt;
        }
        if (got == 0)
            break;
        text.append(chunk, static_cast<size_t>(got));
    }
    close(fd);
    return text;
}

}  // namespace

std::string OptionsStorePath(const trovex::ignore::UserDirs& dirs)
{
    if (dirs.xdg_config_home.starts_with('/'))
        return dirs.xdg_config_home + "/trovex/options";
    if (!dirs.home.empty())
        return dirs.home + "/.config/trovex/options";
    return {};
}

std::optional<RememberedOptions> LoadRememberedOptions(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    errno = 0;
    const std::optional<std::string> text = read_whole(path);
    if (!text) {
        if (errno != ENOENT)
            note(path, std::strerror(errno));
        return std::nullopt;
    }
    std::string problem;
    std::optional<RememberedOptions> options = ParseRememberedOptions(*text, &problem);
    if (!options)
        note(path, "damaged (" + problem + ")");
    return options;
}

bool SaveRememberedOptions(const std::string& path, const RememberedOptions& options)
{
    if (path.empty())
        return false;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        note_write(path, error.message());
        return false;
    }
    // Being in the same folder keeps both names on one file system, as rename requires. mkostemp
    // replaces the X's in this very string, which then names the file.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        note_write(path, std::strerror(errno));
        return false;
    }
    const bool written = write_all(fd, FormatRememberedOptions(options)) && fsync(fd) == 0;
    const int write_error = errno;
    // close comes first so that it runs whether or not the write succeeded; rename needs both to
    // have succeeded. As close may change errno, a failed write reports the value saved above.
    if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
        const int failure = written ? errno : write_error;
        unlink(temporary.c_str());
        note_write(path, std::strerror(failure));
        return false;
    }
    return true;
}
