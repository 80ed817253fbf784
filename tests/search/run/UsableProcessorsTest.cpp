/*
 * Checks how the number of processors open to a pool is worked out from the affinity mask and the
 * cgroup CPU quota. The parser tests feed in texts as the kernel writes them: quota files give a
 * fraction of processors, the cgroup list gives the process's path, and mountinfo gives the mounts
 * which that path is then resolved against. The last tests round a quota to a whole count and
 * compare the result with the real mask of a pinned thread.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "search/run/UsableProcessors.h"

using namespace trovex::run;

namespace {

TEST(UsableProcessorsTest, ReadsCpuMax)
{
    // The first number is the quota and the second the period, so 150000 over 100000 is 1.5
    // processors. Text that isn't exactly two positive whole numbers gives no value, not zero. The
    // quotients used here are exact in binary, so comparing doubles for equality holds.
    const struct {
        const char* text;
        std::optional<double> processors;
    } cases[] = {
        {"max 100000\n", std::nullopt},
        {"max\n", std::nullopt},
        {"200000 100000\n", 2.0},
        {"150000 100000", 1.5},
        {"50000 100000\n", 0.5},
        {"  300000   100000  \n", 3.0},
        {"200000\n", std::nullopt},  // no period
        {"0 100000\n", std::nullopt},
        {"-1 100000\n", std::nullopt},
        {"200000 0\n", std::nullopt},
        {"2e5 100000\n", std::nullopt},
        {"200000 100000 7\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_cpu_max(c.text), c.processors);
    }
}

TEST(UsableProcessorsTest, ReadsTheCfsQuota)
{
    EXPECT_EQ(parse_cfs_quota("-1\n", "100000\n"), std::nullopt);
    EXPECT_EQ(parse_cfs_quota("250000\n", "100000\n"), 2.5);
    EXPECT_EQ(parse_cfs_quota("250000\n", "\n"), std::nullopt);
    EXPECT_EQ(parse_cfs_quota("lots\n", "100000\n"), std::nullopt);
}

TEST(UsableProcessorsTest, FindsTheProcessCgroup)
{
    // With false, the path comes from the line that lists cpu as a whole controller name:
    // cpu,cpuacct matches, cpuset and cpuacct alone don't. With true, it comes from the line that
    // starts with 0 and names no controller.
    const std::string hybrid = "12:cpuset:/\n"
                               "4:cpu,cpuacct:/user.slice/job\n"
                               "2:cpuacct:/elsewhere\n"
                               "1:name=systemd:/user.slice\n"
                               "0::/user.slice/unified\n";
    EXPECT_EQ(parse_cgroup_path(hybrid, false), "/user.slice/job");
    EXPECT_EQ(parse_cgroup_path(hybrid, true), "/user.slice/unified");
    EXPECT_EQ(parse_cgroup_path("0::/\n", true), "/");
    EXPECT_EQ(parse_cgroup_path("0::/\n", false), std::nullopt);
    EXPECT_EQ(parse_cgroup_path("3:cpuacct:/a\n2:cpuset:/b\n", false), std::nullopt);
    EXPECT_EQ(parse_cgroup_path("", true), std::nullopt);
}

TEST(UsableProcessorsTest, FindsTheMountsThatMayLimitTheCpu)
{
    // The optional fields before the lone dash vary from none to two, so the filesystem type can't
    // be read from a fixed column. The \040 is mountinfo's octal escape for a space, and the
    // malformed line must not cost the valid ones.
    const std::string mountinfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "36 27 0:32 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
        "37 36 0:33 /docker/abc /sys/fs/cgroup/cpu,cpuacct rw,nosuid shared:9 master:3 - cgroup "
        "cgroup rw,cpu,cpuacct\n"
        "38 36 0:34 / /sys/fs/cgroup/cpuacct rw,relatime - cgroup cgroup rw,cpuacct\n"
        "39 36 0:35 / /sys/fs/cgroup/cpuset rw,relatime - cgroup cgroup rw,cpuset\n"
        "46 36 0:42 / /sys/fs/cgroup/my\\040unified rw,relatime - cgroup2 cgroup2 rw\n"
        "broken line\n";
    const std::vector<CgroupMount> expected = {
        {"/docker/abc", "/sys/fs/cgroup/cpu,cpuacct", false},
        {"/", "/sys/fs/cgroup/my unified", true},
    };
    EXPECT_EQ(parse_cgroup_mounts(mountinfo), expected);
}

TEST(UsableProcessorsTest, ListsTheCgroupFoldersFromTheOwnUpToTheMount)
{
    const CgroupMount host{"/", "/sys/fs/cgroup", true};
    // This mount shows the tree from /docker/abc down, so that prefix is cut before joining:
    // /docker/abc/job becomes /cg/job. A path outside the root falls back to the mount folder,
    // even /docker/abcd, which shares the letters but not the folder.
    const CgroupMount container{"/docker/abc", "/cg", false};
    const struct {
        const CgroupMount& mount;
        const char* path;
        std::vector<std::string> folders;
    } cases[] = {
        {host, "/", {"/sys/fs/cgroup"}},
        {host, "/a/b", {"/sys/fs/cgroup/a/b", "/sys/fs/cgroup/a", "/sys/fs/cgroup"}},
        {container, "/docker/abc", {"/cg"}},
        {container, "/docker/abc/job", {"/cg/job", "/cg"}},
        {container, "/docker/abcd", {"/cg"}},  // not below the root
        {container, "/", {"/cg"}},
        {host, "/../../outside", {"/sys/fs/cgroup"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(cgroup_folders(c.mount, c.path), c.folders);
    }
}

TEST(UsableProcessorsTest, RoundsTheQuotaUpAndNeverGoesBelowOne)
{
    EXPECT_EQ(processors_within(8, std::nullopt), 8);
    EXPECT_EQ(processors_within(8, 2.0), 2);
    EXPECT_EQ(processors_within(8, 1.5), 2);
    EXPECT_EQ(processors_within(8, 0.1), 1);
    EXPECT_EQ(processors_within(2, 16.0), 2);
    // This is far beyond the range of int, so the quota has to be capped before it is converted.
    EXPECT_EQ(processors_within(2, 1e30), 2);
    EXPECT_GE(processors_within(0, std::nullopt), 1);
}

// The mask is the calling thread's, as the pool's creator has it.
TEST(UsableProcessorsTest, CountsTheProcessorsOfTheAffinityMask)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            allowed.push_back(cpu);
        }
    }
    EXPECT_EQ(affinity_processor_count(), static_cast<int>(allowed.size()));
    for (size_t count : {size_t{1}, size_t{2}}) {
        if (allowed.size() < count) {
            continue;
        }
        // Pid 0 means the calling thread to sched_setaffinity, so the narrowing happens in a
        // thread of its own and the test thread keeps its mask.
        std::thread pinned([&] {
            cpu_set_t some;
            CPU_ZERO(&some);
            // Allowed processor numbers may have gaps or not start at 0, so they are taken from
            // the list.
            for (size_t i = 0; i < count; ++i) {
                CPU_SET(allowed[i], &some);
            }
            ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
            EXPECT_EQ(affinity_processor_count(), static_cast<int>(count));
            EXPECT_EQ(usable_processor_count(),
                      processors_within(static_cast<int>(count), cgroup_cpu_quota()));
        });
        pinned.join();
    }
}

}  // namespace
