#pragma once
// How many processors this process may run on, for sizing a pool of workers: the machine's count
// overstates it under `taskset` or in a container with a CPU quota. Pure functions; any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovex::run {

// The CPUs in the calling thread's affinity mask, lowered to its cgroup's CPU quota rounded up;
// at least 1. Reads /proc and /sys on each call, so call it once per pool, not per task.
int usable_processor_count();

// The CPUs in the calling thread's affinity mask, however large the machine; 0 when unknown.
int affinity_processor_count();

// The tightest CPU quota, in processors, of the process's cgroup and the cgroups above it (v2
// cpu.max, v1 cpu.cfs_quota_us over cpu.cfs_period_us); none when nothing limits it.
std::optional<double> cgroup_cpu_quota();

// Combines the two: `quota` rounded up lowers `affinity_cpus` (0 = unknown: the machine's
// count), and the answer is at least 1.
int processors_within(int affinity_cpus, std::optional<double> quota);

// Parsing, kept apart from reading so that it can be tested on strings. Each returns nothing for
// text it cannot read, and that reads as no limit: a bad file never stops a search.

// cgroup v2 cpu.max, "$QUOTA $PERIOD" in microseconds: "200000 100000" is 2.0 processors; "max"
// as the quota is no limit.
std::optional<double> parse_cpu_max(std::string_view text);

// cgroup v1 cpu.cfs_quota_us and cpu.cfs_period_us; a quota of -1 is no limit.
std::optional<double> parse_cfs_quota(std::string_view quota, std::string_view period);

// From /proc/self/cgroup: the process's cgroup in the v2 hierarchy ("0::/path"), or with
// `v2` false in the v1 hierarchy that holds the cpu controller ("4:cpu,cpuacct:/path").
std::optional<std::string> parse_cgroup_path(std::string_view proc_self_cgroup, bool v2);

// A mounted cgroup hierarchy that may limit the CPU: cgroup2, or cgroup v1 with the cpu
// controller. `root` is the cgroup seen at `mount_point` (not "/" inside a container).
struct CgroupMount {
    std::string root;
    std::string mount_point;
    bool v2 = false;

    bool operator==(const CgroupMount&) const = default;
};

// From /proc/self/mountinfo, in the order listed.
std::vector<CgroupMount> parse_cgroup_mounts(std::string_view mountinfo);

// The folders whose limits apply to the cgroup `path` of `mount`: its own folder and those above
// it up to the mount point, innermost first. A path outside the mount's root (a cgroup
// namespace) gives the mount point alone.
std::vector<std::string> cgroup_folders(const CgroupMount& mount, std::string_view path);

}  // namespace trovex::run
