/*
 * Starts programs and finds the preferred application by way of the desktop's own tools and
 * desktop files. Each public call checks its input, then takes a copy of its test seam and uses
 * that if set; otherwise it does the real work. Launches spawn a child and leave the waiting to a
 * detached thread, while FindApp reads a child's output and waits for it before returning. The
 * seams are the only mutable state, which is why the roster object itself can be const.
 */
#include "platform/appkit/BRoster.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QString>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

extern char** environ;

namespace {

// The seams; each guarded by seam_mutex.
std::mutex seam_mutex;
struct Seams {
    BRoster::Launcher launcher;
    BRoster::CommandLauncher command_launcher;
    BRoster::AppFinder app_finder;
};
// Allocated once and not deleted, so the seams stay usable while other static objects are
// destroyed at exit. Callers hold seam_mutex while they use the reference.
Seams& seams()
{
    static auto* all = new Seams;
    return *all;
}

const BRoster roster;

// Waits for `child` on a thread of its own, so that it never lingers as a zombie and the caller
// never waits for it.
void reap_later(pid_t child)
{
    try {
        std::thread([child] {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No waiter thread: the child is left to init when the process ends.
    }
}

// posix_spawnp with a NUL-terminated copy of `argv`; 0 or the error number.
int spawn(const std::vector<std::string>& argv, pid_t* child,
          const posix_spawn_file_actions_t* actions)
{
    // The spawn call wants writable char pointers, so they point into these copies; `copies` must
    // not change once `args` has been filled.
    std::vector<std::string> copies(argv);
    std::vector<char*> args;
    for (std::string& arg : copies)
        args.push_back(arg.data());
    args.push_back(nullptr);
    return posix_spawnp(child, args[0], actions, nullptr, args.data(), environ);
}

// Runs `argv` and returns the first line it prints; empty when it cannot be run or prints none.
std::string first_line_of(const std::vector<std::string>& argv)
{
    int pipe_fds[2];
    // With O_CLOEXEC the child inherits neither pipe end as such; the dup2 action below gives it a
    // standard output without that flag, so only that one survives the exec.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    pid_t child = 0;
    const int failed = spawn(argv, &child, &actions);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end before reading, or the read below would never see end
    // of file.
    close(pipe_fds[1]);
    std::string out;
    if (failed == 0) {
        char buffer[512];
        ssize_t got = 0;
        // Reads to end of file rather than stopping at the first line, so the child can finish
        // writing before it is waited for. An interrupted read is tried again.
        while ((got = read(pipe_fds[0], buffer, sizeof buffer)) > 0 ||
               (got < 0 && errno == EINTR)) {
            if (got > 0)
                out.append(buffer, static_cast<size_t>(got));
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    close(pipe_fds[0]);
    const size_t end = out.find('\n');
    // Output "viewer.desktop\n" gives "viewer.desktop"; output without a newline is returned
    // whole.
    return end == std::string::npos ? out : out.substr(0, end);
}

// The Exec value of the [Desktop Entry] group of the desktop file `id`, looked up where the
// desktop keeps them; empty when there is none.
std::string exec_of_desktop_entry(const std::string& id)
{
    const QString path =
        QStandardPaths::locate(QStandardPaths::ApplicationsLocation, QString::fromStdString(id));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool in_entry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Each group header switches the flag on or off, so an Exec key in another group is passed
        // over. The first match wins: "Exec=viewer %F" loses its five leading characters and gives
        // "viewer %F".
        if (line.startsWith(QLatin1Char('[')))
            in_entry = line == QLatin1String("[Desktop Entry]");
        else if (in_entry && line.startsWith(QLatin1String("Exec=")))
            return line.mid(5).toStdString();
    }
    return {};
}

}  // namespace

const BRoster* be_roster = &roster;

void BRoster::SetLauncher(Launcher seam)
{
    std::lock_guard<std::mutex> guard(seam_mutex);
    seams().launcher = std::move(seam);
}

void BRoster::SetCommandLauncher(CommandLauncher seam)
{
    std::lock_guard<std::mutex> guard(seam_mutex);
    seams().command_launcher = std::move(seam);
}

void BRoster::SetAppFinder(AppFinder seam)
{
    std::lock_guard<std::mutex> guard(seam_mutex);
    seams().app_finder = std::move(seam);
}

status_t BRoster::Launch(const entry_ref* ref, int argc, const char* const* argv,
                         team_id* team) const
{
    if (team != nullptr)
        *team = 0;
    if (ref == nullptr || ref->IsEmpty())
        return B_ENTRY_NOT_FOUND;
    const std::string path = ref->FullPath();
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link whose target is missing still counts as
    // existing here; FindApp uses stat and reports such a link as not found.
    if (lstat(path.c_str(), &st) != 0)
        return B_ENTRY_NOT_FOUND;

    Launcher seam;
    {
        // The seam is copied under the mutex and called after it is released, so a seam may itself
        // call SetLauncher without deadlocking.
        std::lock_guard<std::mutex> guard(seam_mutex);
        seam = seams().launcher;
    }
    if (seam)
        return seam(path);

    // The path is one argument of its own; no shell ever sees it.
    std::vector<std::string> command{"xdg-open", path};
    // A null element becomes an empty argument, which keeps the later ones in their places. A null
    // `argv` means no extra arguments, whatever `argc` says.
    for (int i = 0; i < argc && argv != nullptr; ++i)
        command.emplace_back(argv[i] ? argv[i] : "");
    pid_t child = 0;
    if (spawn(command, &child, nullptr) != 0)
        return B_LAUNCH_FAILED;
    reap_later(child);
    return B_OK;
}

status_t BRoster::LaunchCommand(const std::vector<std::string>& argv, std::string* error) const
{
    if (argv.empty() || argv[0].empty())
        return B_BAD_VALUE;
    CommandLauncher seam;
    {
        std::lock_guard<std::mutex> guard(seam_mutex);
        seam = seams().command_launcher;
    }
    if (seam)
        return seam(argv);
    pid_t child = 0;
    const int failed = spawn(argv, &child, nullptr);
    // posix_spawnp returns the error number instead of setting errno, so the text is made from the
    // returned value. `error` is written on this path only.
    if (failed != 0) {
        if (error != nullptr)
            *error = strerror(failed);
        return B_LAUNCH_FAILED;
    }
    reap_later(child);
    return B_OK;
}

status_t BRoster::FindApp(const entry_ref* ref, std::string* exec_line) const
{
    if (ref == nullptr || ref->IsEmpty())
        return B_ENTRY_NOT_FOUND;
    const std::string path = ref->FullPath();
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return B_ENTRY_NOT_FOUND;
    AppFinder seam;
    {
        std::lock_guard<std::mutex> guard(seam_mutex);
        seam = seams().app_finder;
    }
    if (seam)
        return seam(path, exec_line);

    const QString type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path)).name();
    // An empty id means no default application is registered for the type; the desktop file lookup
    // is then skipped and the result is B_NAME_NOT_FOUND.
    const std::string id = first_line_of({"xdg-mime", "query", "default", type.toStdString()});
    std::string exec = id.empty() ? std::string() : exec_of_desktop_entry(id);
    if (exec.empty())
        return B_NAME_NOT_FOUND;
    *exec_line = std::move(exec);
    return B_OK;
}
