// Runs one real search the way the program does (Start_TVX, the search thread, the real result
// window and its Qt view, offscreen) and reports how it went.
//
//   trovex-bench [--ignore-case] [--no-subdirs] [--extensions "LIST"] [--rows] STRING DIR
//
// Standard error always gets one line of figures:
//   files=N file_rows=N hit_rows=N seconds=S first_row_seconds=S gui_max_stall_ms=S peak_rss_kb=N
// and then the result window's final status line on a line of its own, as "status: TEXT".
// With --rows, standard output gets every row the Qt view holds once it has caught up: a file row
// as its text, a hit row as a TAB and its text.

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/BApplication.h"
#include "platform/BLooper.h"
#include "platform/KitTesting.h"
#include "results/HListWindow.h"
#include "platform/BStringView.h"
#include "results/MatchList.h"
#include "search/SearchState.h"
#include "search/SearchThread.h"

namespace {

// Stands in for the options window: notes the search's 'halt'.
class HaltWatcher : public BLooper {
  public:
    HaltWatcher() : BLooper("bench halt watcher") {}
    void MessageReceived(BMessage* message) override
    {
        if (message->what == kMsgSearchHalted)
            halted = true;
        else
            BLooper::MessageReceived(message);
    }
    std::atomic<bool> halted{false};
};

struct Arguments {
    bool ignore_case = false;
    bool subdirectories = true;
    bool limit_scope = false;
    std::string extensions;
    bool rows = false;
    std::string needle;
    std::string directory;
};

int usage()
{
    fprintf(stderr, "usage: trovex-bench [--ignore-case] [--no-subdirs] [--extensions \"LIST\"] "
                    "[--rows] STRING DIR\n");
    return 2;
}

bool parse(int argc, char** argv, Arguments* args)
{
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--ignore-case") {
            args->ignore_case = true;
        } else if (arg == "--no-subdirs") {
            args->subdirectories = false;
        } else if (arg == "--rows") {
            args->rows = true;
        } else if (arg == "--extensions" && i + 1 < argc) {
            args->limit_scope = true;
            args->extensions = argv[++i];
        } else if (positional == 0) {
            args->needle = arg;
            ++positional;
        } else if (positional == 1) {
            args->directory = arg;
            ++positional;
        } else {
            return false;
        }
    }
    return positional == 2 && args->needle.size() >= 2 && args->needle.size() < kSearchStringSize &&
           args->extensions.size() < kFileScopeTokensSize;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    Arguments args;
    if (!parse(argc, argv, &args))
        return usage();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    BApplication app("application/x-vnd.Hoveth-SkeletonApp");
    file_buffer = new char[kFileBufferSize];
    filename = new char[kFilenameSize];
    search_string = new char[kSearchStringSize];
    file_scope_tokens = new char[kFileScopeTokensSize];
    listwindow = new HListWindow(BRect(400, 100, 800, 400));  // the kit owns it; shows itself
    listwindow->SetProgressSource(search_progress);
    auto* watcher = new HaltWatcher;                           // the kit owns it once running
    watcher->Run();
    search_halt_target = watcher;

    htvx_ignore_case_flag = args.ignore_case;
    htvx_subdirectory_flag = args.subdirectories;
    htvx_limit_file_scope_flag = args.limit_scope;
    strcpy(search_string, args.needle.c_str());
    strcpy(file_scope_tokens, args.extensions.c_str());
    kit_testing::FlushGui();

    kit_testing::StartStallMonitor();
    const auto start = std::chrono::steady_clock::now();
    double first_row = -1.0;
    Start_TVX(args.directory.c_str());
    kit_testing::RunGuiUntil(
        [&] {
            if (first_row < 0 && kit_testing::GuiRowCount(listwindow, kResultListName) > 0)
                first_row = seconds_since(start);
            return watcher->halted.load();
        },
        24 * 3600 * 1000);
    kit_testing::FlushGui();
    const double seconds = seconds_since(start);
    const double stall_ms = kit_testing::StopStallMonitor();
    if (first_row < 0 && kit_testing::GuiRowCount(listwindow, kResultListName) > 0)
        first_row = seconds;

    long file_rows = 0;
    long hit_rows = 0;
    for (int32_t i = 0; i < num_items_in_list; ++i)
        (match_list[i]->is_file ? file_rows : hit_rows) += 1;
    if (args.rows) {
        for (const kit_testing::GuiRow& row : kit_testing::GuiRows(listwindow, kResultListName))
            printf("%s%s\n", row.level > 0 ? "\t" : "", row.text.c_str());
        fflush(stdout);
    }
    struct rusage usage_info;
    getrusage(RUSAGE_SELF, &usage_info);
    fprintf(stderr,
            "files=%lld file_rows=%ld hit_rows=%ld seconds=%.3f first_row_seconds=%.3f "
            "gui_max_stall_ms=%.1f peak_rss_kb=%ld\n",
            static_cast<long long>(files_searched()), file_rows, hit_rows, seconds,
            first_row < 0 ? 0.0 : first_row, stall_ms, usage_info.ru_maxrss);
    // The status line's last word on the search, as the window shows it.
    std::string status;
    if (listwindow->Lock()) {
        listwindow->UpdateStatus();
        status = listwindow->status_view->Text();
        listwindow->Unlock();
    }
    fprintf(stderr, "status: %s\n", status.c_str());

    stop_search_and_wait();
    listwindow->EmptyList();
    delete_list();
    if (listwindow->Lock())
        listwindow->Quit();
    if (watcher->Lock())
        watcher->Quit();
    delete[] file_buffer;
    delete[] filename;
    delete[] search_string;
    delete[] file_scope_tokens;
    return 0;
}
