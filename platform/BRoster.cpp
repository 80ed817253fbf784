#include "platform/BRoster.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::mutex launcher_mutex;
BRoster::Launcher& launcher()  // guarded by launcher_mutex
{
    static auto* seam = new BRoster::Launcher;
    return *seam;
}

const BRoster roster;

}  // namespace

const BRoster* be_roster = &roster;

void BRoster::SetLauncher(Launcher seam)
{
    std::lock_guard<std::mutex> guard(launcher_mutex);
    launcher() = std::move(seam);
}

status_t BRoster::Launch(const entry_ref* ref, int argc, const char* const* argv, team_id* team) const
{
    if (team != nullptr)
        *team = 0;
    if (ref == nullptr || ref->IsEmpty())
        return B_ENTRY_NOT_FOUND;
    const std::string path = ref->FullPath();
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0)
        return B_ENTRY_NOT_FOUND;

    Launcher seam;
    {
        std::lock_guard<std::mutex> guard(launcher_mutex);
        seam = launcher();
    }
    if (seam)
        return seam(path);

    // The path is one argument of its own; no shell ever sees it.
    std::vector<char*> args;
    std::string opener = "xdg-open";
    args.push_back(opener.data());
    std::string path_arg = path;
    args.push_back(path_arg.data());
    std::vector<std::string> extra;
    for (int i = 0; i < argc && argv != nullptr; ++i)
        extra.emplace_back(argv[i] ? argv[i] : "");
    for (std::string& arg : extra)
        args.push_back(arg.data());
    args.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawnp(&child, opener.c_str(), nullptr, nullptr, args.data(), environ) != 0)
        return B_LAUNCH_FAILED;
    // Reap the opener whenever it ends, without making the caller wait for it.
    try {
        std::thread([child] {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No waiter thread: the opener is left to init when the process ends.
    }
    return B_OK;
}
