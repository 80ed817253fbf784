// Runs one real search the way the program does (Start_TVX, the search thread, the real result
// window and its Qt view, offscreen) and reports how it went.
//
//   trovex-bench [--ignore-case] [--regex] [--word] [--no-subdirs] [--extensions "LIST"]
//                [--skip-ignored] [--rows] [--repeat N] [--workers N] [--cancel-after MS]
//                [--replace TEXT] [--index-wait] [--between CMD] STRING DIR
//   trovex-bench --undo-last
//
// --skip-ignored leaves out hidden, ignored and binary files, as the options window's check box
// does; without it every file is searched, whatever the program's own default, so that rows
// compared with other tools' keep their meaning.
// --regex and --word tick "Regular expression" and "Whole word". A pattern the options window
// would refuse is refused here too: the alert's text goes to standard error and the exit status
// is 2.
// --workers N runs N workers beside the search thread (0: the search thread alone); without it,
// as many as the program runs. --cancel-after MS cancels each search that long after its start,
// as "Cancel" does, and prints cancel_latency_ms=MS (from the cancel to the search's 'halt', the
// slowest run's) and cancel_median_ms=MS (the median run's) on a line of its own. A last line gives
// halt_seconds=S, the slowest run's time until its 'halt' (without the view catching up), and
// process_seconds=S, from main's start until then.
//
// --replace TEXT then replaces every hit of the (last) search with TEXT (with --regex, $1, ${name},
// $0 and $$ expand) and adds to the figures line replaced=N files_written=M changed_since=K
// left_alone=L write_failed=F replace_seconds=S (from the replace's start to its last rename);
// the exit status is 1 unless every file was written. --undo-last undoes the last replace and
// prints restored=N not_restored=K; its exit status is 1 unless every file was restored.
// TROVEX_REPLACE_SYNC=none leaves the syncs out, to measure what they cost.
//
// The index is off here unless TROVEX_INDEX=1 or --index-wait asks for it (the program has it on by
// default), so that a run's figures are a scan's; asked for, it is used as the program uses it:
// built in the background once a search ends, read by the searches after it, and read
// back from the cache by the first search of a later run. --index-wait builds the index of DIR
// before the first search and waits for it, and adds index_build_seconds=S index_bytes=N to the
// figures line; indexed=1 is added whenever a search read through the index. --between CMD runs
// CMD with sh -c after each search but the last, and waits for it (the GUI keeps handling events
// meanwhile), so that a tree may change between the searches of --repeat.
//
// --repeat N runs the same search N times in the same window, each start emptying the list of
// the one before, as the program does. Standard error always gets one line of figures:
//   files=N skipped=N file_rows=N hit_rows=N seconds=S first_row_seconds=S gui_max_stall_ms=S
//   peak_rss_kb=N idle_rss_kb=N emptied_rss_kb=N bytes_per_row=N added_bytes_per_row=N
// seconds and first_row_seconds are the slowest run's; gui_max_stall_ms is the longest the GUI
// thread went without handling events over all runs, the emptying included. idle_rss_kb is
// taken before the first search, emptied_rss_kb once the last list has been emptied and its
// memory freed; bytes_per_row is the peak over the rows of one search, added_bytes_per_row the
// same above the idle figure; start_ms is the longest Start_TVX took, emptying the list of the
// run before included (in the program that runs on the options window's thread). The result
// window's final status line follows on a line of its own, as "status: TEXT". With --rows, standard
// output gets every row the view holds once it has caught up: a file row as its text, a hit row as
// a TAB and its text, each in the form the window shows (tabs expanded, bytes that are not UTF-8 as
// \xFF-style escapes, a newline as a symbol), so that every row is one line. With --repeat too,
// each search's rows are printed once it is over, after a line "--- search K" (K from 1).

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BenchReplace.h"
#include "options/SearchHalt.h"
#include "platform/appkit/BApplication.h"
#include "platform/appkit/BLooper.h"
#include "platform/interface/BStringView.h"
#include "platform/memory/Discard.h"
#include "platform/testing/KitTesting.h"
#include "platform/text/RowTextLayout.h"
#include "results/HListWindow.h"
#include "results/MatchList.h"
#include "results/MatchListReport.h"
#include "search/index/IndexService.h"
#include "search/match/PatternCheck.h"
#include "search/state/SearchState.h"
#include "search/state/SearchThread.h"

using namespace trovex::match;

namespace {

// Stands in for the options window: notes the search's 'halt'.
class HaltWatcher : public BLooper {
  public:
    HaltWatcher() : BLooper("bench halt watcher") {}
    void MessageReceived(BMessage* message) override
    {
        if (message->what == kMsgSearchHalted) {
            halted_at = std::chrono::steady_clock::now();
            halted = true;
        } else {
            BLooper::MessageReceived(message);
        }
    }
    std::atomic<bool> halted{false};
    std::chrono::steady_clock::time_point halted_at;  // written before `halted` is raised
};

struct Arguments {
    bool ignore_case = false;
    bool regex = false;
    bool whole_word = false;
    bool subdirectories = true;
    bool limit_scope = false;
    std::string extensions;
    bool skip_filtered = false;
    bool rows = false;
    int repeat = 1;
    bool repeat_given = false;
    bool index_wait = false;
    std::string between;  // empty: nothing runs between the searches
    int workers = -1;
    int cancel_after_ms = -1;
    bool replace = false;
    std::string replacement;
    std::string needle;
    std::string directory;
};

int usage()
{
    fprintf(stderr, "usage: trovex-bench [--ignore-case] [--regex] [--word] [--no-subdirs] "
                    "[--extensions \"LIST\"] [--skip-ignored] [--rows] [--repeat N] [--workers N] "
                    "[--cancel-after MS] [--replace TEXT] [--index-wait] [--between CMD] "
                    "STRING DIR\n"
                    "       trovex-bench --undo-last\n");
    return 2;
}

bool parse(int argc, char** argv, Arguments* args)
{
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--ignore-case") {
            args->ignore_case = true;
        } else if (arg == "--regex") {
            args->regex = true;
        } else if (arg == "--word") {
            args->whole_word = true;
        } else if (arg == "--no-subdirs") {
            args->subdirectories = false;
        } else if (arg == "--skip-ignored") {
            args->skip_filtered = true;
        } else if (arg == "--rows") {
            args->rows = true;
        } else if (arg == "--workers" && i + 1 < argc) {
            args->workers = std::atoi(argv[++i]);
            if (args->workers < 0)
                return false;
        } else if (arg == "--cancel-after" && i + 1 < argc) {
            args->cancel_after_ms = std::atoi(argv[++i]);
            if (args->cancel_after_ms < 0)
                return false;
        } else if (arg == "--replace" && i + 1 < argc) {
            args->replace = true;
            args->replacement = argv[++i];
        } else if (arg == "--repeat" && i + 1 < argc) {
            args->repeat = std::atoi(argv[++i]);
            args->repeat_given = true;
            if (args->repeat < 1)
                return false;
        } else if (arg == "--index-wait") {
            args->index_wait = true;
        } else if (arg == "--between" && i + 1 < argc) {
            args->between = argv[++i];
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

long current_rss_kb()
{
    long pages = 0;
    long resident = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return 0;
    if (fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    fclose(statm);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The offscreen platform, unless the caller chose another. It gets the bench's own font
// configuration where that and its fonts are at hand and the caller set none; otherwise the
// system's. The kit gets the same faces either way (offscreen-fonts.conf says what is spared).
void use_offscreen_platform()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (strcmp(getenv("QT_QPA_PLATFORM"), "offscreen") != 0)
        return;
    if (getenv("FONTCONFIG_FILE") == nullptr && getenv("FONTCONFIG_PATH") == nullptr &&
        access(TROVEX_BENCH_FONTCONFIG, R_OK) == 0 &&
        access("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", R_OK) == 0)
        setenv("FONTCONFIG_FILE", TROVEX_BENCH_FONTCONFIG, 1);
}

std::string replace_figures(const trovex::edit::ReplaceOutcome& outcome, double seconds)
{
    char line[256];
    snprintf(line, sizeof line,
             " replaced=%llu files_written=%llu changed_since=%llu left_alone=%llu "
             "write_failed=%llu replace_seconds=%.3f",
             static_cast<unsigned long long>(outcome.replaced),
             static_cast<unsigned long long>(outcome.files_written),
             static_cast<unsigned long long>(outcome.changed_since),
             static_cast<unsigned long long>(outcome.left_alone),
             static_cast<unsigned long long>(outcome.write_failed), seconds);
    for (const trovex::edit::ReplaceFailure& failure : outcome.failures)
        fprintf(stderr, "could not write %s: %s\n", failure.path.c_str(), failure.reason.c_str());
    return line;
}

// Every row the view holds, one a line (see --rows).
void print_rows()
{
    for (const kit_testing::GuiRow& row : kit_testing::GuiRows(listwindow, kResultListName))
        printf("%s%s\n", row.level > 0 ? "\t" : "",
               visible_row_text(row.text, 0, row.level > 0).c_str());
    fflush(stdout);
}

// Runs `command` with sh -c and waits for it, the GUI handling events meanwhile. Says on standard
// error when it could not be started or failed.
void run_between(const std::string& command)
{
    char shell[] = "/bin/sh";
    char flag[] = "-c";
    std::string text = command;
    char* arguments[] = {shell, flag, text.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, shell, nullptr, nullptr, arguments, environ) != 0) {
        fprintf(stderr, "could not run: %s\n", command.c_str());
        return;
    }
    int status = 0;
    kit_testing::RunGuiUntil([&] { return waitpid(child, &status, WNOHANG) == child; },
                             24 * 3600 * 1000);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fprintf(stderr, "between: exit status %d: %s\n", WEXITSTATUS(status), command.c_str());
}

// Builds the index of `directory` as the end of a search would, and waits for it; the GUI
// handles events meanwhile. Returns the figures for the figures line.
std::string build_index_first(const Arguments& args)
{
    trovex::index::IndexService& service = trovex::index::IndexService::Shared();
    service.SearchEnded(args.directory, args.skip_filtered);
    std::atomic<bool> idle{false};
    std::thread waiter([&] {
        service.WaitIdle();
        idle = true;
    });
    kit_testing::RunGuiUntil([&] { return idle.load(); }, 24 * 3600 * 1000);
    waiter.join();
    char figures[128];
    snprintf(figures, sizeof figures, " index_build_seconds=%.3f index_bytes=%llu",
             service.last_build_seconds(), static_cast<unsigned long long>(service.index_bytes()));
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    const auto process_start = std::chrono::steady_clock::now();
    if (argc == 2 && std::string(argv[1]) == "--undo-last")
        return BenchUndoLast();
    Arguments args;
    if (!parse(argc, argv, &args))
        return usage();
    const std::string problem =
        pattern_problem(args.needle, args.regex, args.ignore_case, args.whole_word);
    if (!problem.empty()) {
        fprintf(stderr, "%s\n", problem.c_str());
        return 2;
    }
    use_offscreen_platform();

    BApplication app("application/x-vnd.Hoveth-SkeletonApp");
    file_buffer = new char[kFileBufferSize];
    filename = new char[kFilenameSize];
    search_string = new char[kSearchStringSize];
    file_scope_tokens = new char[kFileScopeTokensSize];
    listwindow = new HListWindow(BRect(400, 100, 800, 400));  // the kit owns it; shows itself
    listwindow->SetProgressSource(search_progress);
    auto* watcher = new HaltWatcher;  // the kit owns it once running
    watcher->Run();
    search_halt_target = watcher;
    search_end_handler = post_search_halt;  // as the options window gives it
    static MatchListReport report;
    search_report = &report;
    set_search_workers(args.workers);

    htvx_ignore_case_flag = args.ignore_case;
    htvx_regex_flag = args.regex;
    htvx_whole_word_flag = args.whole_word;
    htvx_subdirectory_flag = args.subdirectories;
    htvx_limit_file_scope_flag = args.limit_scope;
    htvx_skip_filtered_flag = args.skip_filtered;
    strcpy(search_string, args.needle.c_str());
    strcpy(file_scope_tokens, args.extensions.c_str());
    kit_testing::FlushGui();

    // The program's own default is on; here it is off unless asked for, so that a run's figures
    // are a scan's and a background build never competes with the timed search.
    const char* index_env = getenv("TROVEX_INDEX");
    set_search_index(args.index_wait || (index_env != nullptr && strcmp(index_env, "1") == 0));
    const std::string index_figures = args.index_wait ? build_index_first(args) : std::string();
    // As the program's start does for the folder it searched last.
    if (!args.index_wait)
        preload_search_index(args.directory, args.skip_filtered);
    bool indexed = false;
    const long idle_rss = current_rss_kb();
    kit_testing::StartStallMonitor();
    double seconds = 0.0;
    double first_row = 0.0;
    double cancel_latency_ms = -1.0;
    std::vector<double> cancel_latencies_ms;
    double start_ms = 0.0;
    double halt_seconds = 0.0;
    for (int run = 0; run < args.repeat; ++run) {
        watcher->halted = false;
        const auto start = std::chrono::steady_clock::now();
        double run_first_row = -1.0;
        std::chrono::steady_clock::time_point cancelled_at;
        bool cancelled = false;
        const auto empty_start = std::chrono::steady_clock::now();
        Start_TVX(args.directory.c_str());  // empties the list of the run before
        start_ms = std::max(start_ms, seconds_since(empty_start) * 1000.0);
        kit_testing::RunGuiUntil(
            [&] {
                if (run_first_row < 0 && kit_testing::GuiRowCount(listwindow, kResultListName) > 0)
                    run_first_row = seconds_since(start);
                if (!cancelled && args.cancel_after_ms >= 0 &&
                    seconds_since(start) * 1000 >= args.cancel_after_ms) {
                    cancelled_at = std::chrono::steady_clock::now();
                    cancelled = true;
                    search_in_progress_flag = false;  // what the options window does on "Cancel"
                }
                return watcher->halted.load();
            },
            24 * 3600 * 1000);
        halt_seconds = std::max(halt_seconds,
                                std::chrono::duration<double>(watcher->halted_at - start).count());
        if (cancelled) {
            const double latency_ms =
                std::chrono::duration<double, std::milli>(watcher->halted_at - cancelled_at)
                    .count();
            cancel_latency_ms = std::max(cancel_latency_ms, latency_ms);
            cancel_latencies_ms.push_back(latency_ms);
        }
        // The view catches up at its own pace, as it does in the program; flushing it in one go
        // would be a stall of the benchmark's own making.
        kit_testing::RunGuiUntil(
            [] {
                return kit_testing::GuiRowCount(listwindow, kResultListName) == num_items_in_list;
            },
            24 * 3600 * 1000);
        kit_testing::FlushGui();
        const double run_seconds = seconds_since(start);
        if (run_first_row < 0 && kit_testing::GuiRowCount(listwindow, kResultListName) > 0)
            run_first_row = run_seconds;
        seconds = std::max(seconds, run_seconds);
        first_row = std::max(first_row, run_first_row);
        indexed = indexed || search_progress().indexed;
        if (args.rows && args.repeat_given) {
            printf("--- search %d\n", run + 1);
            print_rows();
        }
        if (!args.between.empty() && run + 1 < args.repeat)
            run_between(args.between);
    }
    const double stall_ms = kit_testing::StopStallMonitor();

    long file_rows = 0;
    long hit_rows = 0;
    for (int32_t i = 0; i < num_items_in_list; ++i)
        (match_list[i]->is_file() ? file_rows : hit_rows) += 1;
    if (args.rows && !args.repeat_given)
        print_rows();
    const long files = static_cast<long>(files_searched());
    const long skipped = static_cast<long>(search_progress().skipped);
    const size_t text_bytes = match_list_text_bytes();
    // The status line's last word on the search, as the window shows it.
    std::string status;
    if (listwindow->Lock()) {
        listwindow->UpdateStatus();
        status = listwindow->status_view->Text();
        listwindow->Unlock();
    }

    trovex::edit::ReplaceOutcome replaced;
    double replace_seconds = 0.0;
    if (args.replace && !BenchReplaceAll({args.needle, args.regex, args.ignore_case,
                                          args.whole_word, args.replacement},
                                         &replaced, &replace_seconds))
        return 2;

    // Emptied as the next search would empty it, then given the time to free what it held.
    stop_search_and_wait();
    listwindow->EmptyList();
    delete_list();
    kit_testing::FlushGui();
    WaitForDiscards();
    const long emptied_rss = current_rss_kb();

    struct rusage usage_info;
    getrusage(RUSAGE_SELF, &usage_info);
    const long rows = std::max(1L, file_rows + hit_rows);
    fprintf(stderr,
            "files=%ld skipped=%ld file_rows=%ld hit_rows=%ld seconds=%.3f first_row_seconds=%.3f "
            "gui_max_stall_ms=%.1f peak_rss_kb=%ld idle_rss_kb=%ld emptied_rss_kb=%ld "
            "bytes_per_row=%ld "
            "added_bytes_per_row=%ld text_bytes_per_row=%zu start_ms=%.1f%s%s%s\n",
            files, skipped, file_rows, hit_rows, seconds, first_row, stall_ms, usage_info.ru_maxrss,
            idle_rss, emptied_rss, usage_info.ru_maxrss * 1024 / rows,
            (usage_info.ru_maxrss - idle_rss) * 1024 / rows, text_bytes / static_cast<size_t>(rows),
            start_ms, args.replace ? replace_figures(replaced, replace_seconds).c_str() : "",
            index_figures.c_str(), indexed ? " indexed=1" : "");
    fprintf(stderr, "status: %s\n", status.c_str());
    fprintf(stderr, "halt_seconds=%.3f process_seconds=%.3f\n", halt_seconds,
            seconds_since(process_start));
    if (cancel_latency_ms >= 0) {
        std::sort(cancel_latencies_ms.begin(), cancel_latencies_ms.end());
        fprintf(stderr, "cancel_latency_ms=%.1f cancel_median_ms=%.1f\n", cancel_latency_ms,
                cancel_latencies_ms[cancel_latencies_ms.size() / 2]);
    }

    if (listwindow->Lock())
        listwindow->Quit();
    if (watcher->Lock())
        watcher->Quit();
    delete[] file_buffer;
    delete[] filename;
    delete[] search_string;
    delete[] file_scope_tokens;
    const bool all_written = replaced.changed_since == 0 && replaced.left_alone == 0 &&
                             replaced.write_failed == 0 && replaced.not_reached == 0;
    return args.replace && !all_written ? 1 : 0;
}
