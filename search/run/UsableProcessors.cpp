#include "search/run/UsableProcessors.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>

namespace trovex::run {

namespace {

// The files read here are a few lines; mountinfo may list some thousand mounts.
constexpr size_t kMaxFileSize = 4 << 20;

std::optional<std::string> read_small_file(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string text;
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 || text.size() + static_cast<size_t>(got) > kMaxFileSize) {
            close(fd);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        text.append(chunk, static_cast<size_t>(got));
    }
    close(fd);
    return text;
}

std::string_view trim(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<int64_t> parse_integer(std::string_view text)
{
    text = trim(text);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> quota_ratio(std::optional<int64_t> quota, std::optional<int64_t> period)
{
    if (!quota || !period || *quota <= 0 || *period <= 0) {
        return std::nullopt;
    }
    return static_cast<double>(*quota) / static_cast<double>(*period);
}

// Calls each(line) for every line of text, without its newline.
template <typename Each>
void for_each_line(std::string_view text, Each each)
{
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        each(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

// Splits off the text before the first `separator`; the rest stays in text.
std::string_view take_field(std::string_view& text, char separator)
{
    const size_t end = std::min(text.find(separator), text.size());
    const std::string_view field = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    return field;
}

bool has_item(std::string_view list, std::string_view item)
{
    while (!list.empty()) {
        if (take_field(list, ',') == item) {
            return true;
        }
    }
    return false;
}

// mountinfo writes a space, tab, newline or backslash in a path as a three-digit octal escape.
std::string unescape_mount_path(std::string_view text)
{
    std::string path;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto octal = [&](size_t at) { return text[at] >= '0' && text[at] <= '7'; };
        if (text[i] == '\\' && i + 3 < text.size() && octal(i + 1) && octal(i + 2) &&
            octal(i + 3)) {
            path += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                      (text[i + 3] - '0'));
            i += 3;
        } else {
            path += text[i];
        }
    }
    return path;
}

// Whether path is root or below it, component by component.
bool is_within(std::string_view path, std::string_view root)
{
    if (root == "/") {
        return path.starts_with('/');
    }
    return path.starts_with(root) && (path.size() == root.size() || path[root.size()] == '/');
}

struct CpuSetFree {
    void operator()(cpu_set_t* set) const noexcept { CPU_FREE(set); }
};

}  // namespace

int usable_processor_count()
{
    return processors_within(affinity_processor_count(), cgroup_cpu_quota());
}

int affinity_processor_count()
{
    // A mask smaller than the kernel's is refused with EINVAL: grow it until it fits.
    for (int cpus = 1024; cpus <= (1 << 22); cpus *= 2) {
        std::unique_ptr<cpu_set_t, CpuSetFree> set(CPU_ALLOC(cpus));
        if (!set) {
            return 0;
        }
        const size_t size = CPU_ALLOC_SIZE(cpus);
        if (sched_getaffinity(0, size, set.get()) == 0) {
            return CPU_COUNT_S(size, set.get());
        }
        if (errno != EINVAL) {
            return 0;
        }
    }
    return 0;
}

std::optional<double> cgroup_cpu_quota()
{
    const std::optional<std::string> cgroups = read_small_file("/proc/self/cgroup");
    const std::optional<std::string> mountinfo = read_small_file("/proc/self/mountinfo");
    if (!cgroups || !mountinfo) {
        return std::nullopt;
    }
    std::optional<double> tightest;
    for (const CgroupMount& mount : parse_cgroup_mounts(*mountinfo)) {
        const std::optional<std::string> path = parse_cgroup_path(*cgroups, mount.v2);
        if (!path) {
            continue;
        }
        for (const std::string& folder : cgroup_folders(mount, *path)) {
            std::optional<double> quota;
            if (mount.v2) {
                const auto max = read_small_file(folder + "/cpu.max");
                quota = max ? parse_cpu_max(*max) : std::nullopt;
            } else {
                const auto quota_us = read_small_file(folder + "/cpu.cfs_quota_us");
                const auto period_us = read_small_file(folder + "/cpu.cfs_period_us");
                quota =
                    quota_us && period_us ? parse_cfs_quota(*quota_us, *period_us) : std::nullopt;
            }
            if (quota && (!tightest || *quota < *tightest)) {
                tightest = quota;
            }
        }
    }
    return tightest;
}

int processors_within(int affinity_cpus, std::optional<double> quota)
{
    int cpus =
        affinity_cpus > 0 ? affinity_cpus : static_cast<int>(std::thread::hardware_concurrency());
    if (quota && *quota > 0 && std::ceil(*quota) < cpus) {
        cpus = static_cast<int>(std::ceil(*quota));
    }
    return std::max(cpus, 1);
}

std::optional<double> parse_cpu_max(std::string_view text)
{
    text = trim(text);
    const std::string_view quota = take_field(text, ' ');
    if (quota == "max") {
        return std::nullopt;
    }
    return quota_ratio(parse_integer(quota), parse_integer(text));
}

std::optional<double> parse_cfs_quota(std::string_view quota, std::string_view period)
{
    return quota_ratio(parse_integer(quota), parse_integer(period));
}

std::optional<std::string> parse_cgroup_path(std::string_view proc_self_cgroup, bool v2)
{
    std::optional<std::string> found;
    for_each_line(proc_self_cgroup, [&](std::string_view line) {
        const std::string_view id = take_field(line, ':');
        const std::string_view controllers = take_field(line, ':');
        const bool match = v2 ? id == "0" && controllers.empty() : has_item(controllers, "cpu");
        if (match && !found && line.starts_with('/')) {
            found = std::string(line);
        }
    });
    return found;
}

std::vector<CgroupMount> parse_cgroup_mounts(std::string_view mountinfo)
{
    // "36 35 0:31 /root /mount/point rw,relatime shared:9 - cgroup2 cgroup2 rw": the optional
    // fields before "-" vary in number.
    std::vector<CgroupMount> mounts;
    for_each_line(mountinfo, [&](std::string_view line) {
        std::string_view fields[5];
        for (std::string_view& field : fields) {
            field = take_field(line, ' ');
        }
        const size_t dash = line.find(" - ");
        if (fields[4].empty() || dash == std::string_view::npos) {
            return;
        }
        std::string_view tail = line.substr(dash + 3);
        const std::string_view type = take_field(tail, ' ');
        take_field(tail, ' ');  // the source
        const std::string_view options = trim(tail);
        const bool v2 = type == "cgroup2";
        if (v2 || (type == "cgroup" && has_item(options, "cpu"))) {
            mounts.push_back({unescape_mount_path(fields[3]), unescape_mount_path(fields[4]), v2});
        }
    });
    return mounts;
}

std::vector<std::string> cgroup_folders(const CgroupMount& mount, std::string_view path)
{
    std::vector<std::string> folders;
    const bool escapes = path.find("/..") != std::string_view::npos;
    if (!escapes && is_within(path, mount.root)) {
        std::string_view below = path.substr(mount.root == "/" ? 0 : mount.root.size());
        while (!below.empty() && below != "/") {
            folders.push_back(mount.mount_point + std::string(below));
            below = below.substr(0, below.rfind('/'));
        }
    }
    folders.push_back(mount.mount_point);
    return folders;
}

}  // namespace trovex::run
