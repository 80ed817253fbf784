// Opening a file with the desktop's preferred application: through the test seam, through a real
// opener found on PATH (one argument, no shell, no waiting), and without one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/appkit/BRoster.h"
#include "platform/testing/KitTesting.h"
#include "tests/support/TempTree.h"

namespace {

entry_ref ref_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return entry_ref(path.substr(0, slash).c_str(), path.substr(slash + 1).c_str());
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Points PATH somewhere else for one test.
class PathOverride {
  public:
    explicit PathOverride(const std::string& path)
        : saved_(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        setenv("PATH", path.c_str(), 1);
    }
    ~PathOverride() { setenv("PATH", saved_.c_str(), 1); }

  private:
    std::string saved_;
};

class RosterTest : public testing::Test {
  protected:
    void TearDown() override { BRoster::SetLauncher({}); }
    TempTree tree_;
};

TEST_F(RosterTest, TheSeamGetsTheFullPathOfEntriesThatExist)
{
    std::vector<std::string> launched;
    BRoster::SetLauncher([&](const std::string& path) {
        launched.push_back(path);
        return launched.size() == 1 ? B_OK : B_LAUNCH_FAILED;
    });
    const std::string file = tree_.file("dir/a file.txt", "x");
    const entry_ref existing = ref_of(file);
    const entry_ref missing = ref_of(tree_.path("dir/missing.txt"));
    team_id team = -1;
    EXPECT_EQ(be_roster->Launch(&existing, 0, nullptr, &team), B_OK);
    EXPECT_EQ(team, 0);
    EXPECT_EQ(be_roster->Launch(&missing), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(be_roster->Launch(&existing), B_LAUNCH_FAILED) << "the seam's status is returned";
    EXPECT_EQ(launched, (std::vector<std::string>{file, file}));
}

TEST_F(RosterTest, TheOpenerGetsThePathAsOneArgumentAndIsNotWaitedFor)
{
    const std::string bin = tree_.dir("bin");
    const std::string out = tree_.path("args.txt");
    const std::string gate = tree_.fifo("gate");
    // The opener writes its arguments, one a line, then waits at the gate until the test opens it.
    std::ofstream(bin + "/xdg-open")
        << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << out << ".part'\n/bin/mv '" << out << ".part' '"
        << out << "'\nread line < '" << gate << "'\n";
    // Whatever happens below, the gate opens at the end, so no opener is left waiting.
    struct OpenGate {
        std::string gate;
        ~OpenGate()
        {
            // The opener may be a moment from reaching the gate: wait for it, within reason.
            kit_testing::RunGuiUntil(
                [this] {
                    const int fd = open(gate.c_str(), O_WRONLY | O_NONBLOCK);
                    if (fd < 0)
                        return false;  // nobody reading yet
                    ssize_t ignored = write(fd, "go\n", 3);
                    static_cast<void>(ignored);
                    close(fd);
                    return true;
                },
                5000);
        }
    } open_gate{gate};
    chmod((bin + "/xdg-open").c_str(), 0755);
    const std::string file = tree_.file("it's a $(strange) name; really.txt", "x");
    const entry_ref ref = ref_of(file);
    const char* extra[] = {"--extra"};
    {
        PathOverride path(bin);
        ASSERT_EQ(be_roster->Launch(&ref, 1, extra), B_OK);
    }
    // Launch has returned while the opener still waits at the gate.
    ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return access(out.c_str(), F_OK) == 0; }));
    EXPECT_EQ(read_file(out), file + "\n--extra\n");
}

TEST_F(RosterTest, WithoutAnOpenerTheLaunchFails)
{
    const std::string file = tree_.file("a.txt", "x");
    const entry_ref ref = ref_of(file);
    PathOverride path(tree_.dir("empty"));
    EXPECT_EQ(be_roster->Launch(&ref), B_LAUNCH_FAILED);
}

}  // namespace
