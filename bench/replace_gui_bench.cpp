// A replace of every hit through the result window while its threads are watched: a search of a
// generated tree, the replace bar shown, "Replace…" pressed and answered, and the batch run to its
// end on the replace worker. Meanwhile the GUI thread's longest gap between its events
// (kit_testing's stall monitor, a 5 ms timer) and the window thread's longest answer to a task
// posted to it (a probe thread posting one after the other, polling each 1 ms) are noted.
//
//   replace_gui_bench [FILES [HITS_PER_FILE]]    (4000 files of 6 hits when not given)
//
// Run it from an optimised build. It runs offscreen unless QT_QPA_PLATFORM names another
// platform. The tree and the journal live in a scratch folder under $TMPDIR, removed at the end.

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/testing/KitTesting.h"
#include "results/ReplaceController.h"
#include "tests/support/SearchHarness.h"

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// FILES files of about 4 KB in folders of 100, each with HITS lines holding the needle.
void MakeTree(const std::string& root, int files, int hits)
{
    const std::string filler(60, 'x');
    for (int f = 0; f < files; ++f) {
        const std::string folder = root + "/d" + std::to_string(f / 100);
        std::filesystem::create_directories(folder);
        std::ofstream out(folder + "/f" + std::to_string(f) + ".c", std::ios::binary);
        for (int line = 0; line < 64; ++line) {
            if (line % (64 / std::max(hits, 1)) == 0 && line / (64 / std::max(hits, 1)) < hits)
                out << "\tmutex_lock(&lock_" << line << ");  " << filler << "\n";
            else
                out << "\tcount += " << line << ";  " << filler << "\n";
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // a benchmark needs no display
    const int files = argc > 1 ? std::atoi(argv[1]) : 4000;
    const int hits = argc > 2 ? std::atoi(argv[2]) : 6;

    std::string scratch = (std::filesystem::temp_directory_path() / "trovex-rgb-XXXXXX").string();
    if (mkdtemp(scratch.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string root = scratch + "/tree";
    MakeTree(root, files, hits);
    setenv("XDG_STATE_HOME", (scratch + "/state").c_str(), 1);

    bool ok = false;
    {
        SearchHarness harness;
        if (!harness.Run("mutex_lock", root)) {
            std::fprintf(stderr, "the search did not end\n");
            return 1;
        }
        kit_testing::FlushGui();
        const int rows = kit_testing::GuiRowCount(listwindow, kResultListName);
        kit_testing::PressShortcut(listwindow, kResultListName, 'H', B_COMMAND_KEY);
        kit_testing::WaitForLooper(listwindow);
        kit_testing::TypeText(listwindow, kReplaceFieldName, "mutex_lock_x");
        kit_testing::WaitForLooper(listwindow);
        kit_testing::FlushGui();
        kit_testing::SetAlertAutoAnswer(1);

        std::atomic<bool> done{false};
        double window_worst_ms = 0;
        kit_testing::StartStallMonitor();
        std::thread probe([&] {
            while (!done) {
                const auto start = std::chrono::steady_clock::now();
                if (!kit_testing::WaitForLooper(listwindow, 60000))
                    break;
                window_worst_ms = std::max(window_worst_ms, SecondsSince(start) * 1000.0);
            }
        });
        const auto start = std::chrono::steady_clock::now();
        kit_testing::Click(listwindow, kReplaceButtonName);
        auto status = [] { return kit_testing::Inspect(listwindow, kStatusViewName).text; };
        std::string outcome;
        ok = kit_testing::RunGuiUntil(
            [&] {
                outcome = status();
                return outcome.rfind("Replaced ", 0) == 0;
            },
            600000);
        const double seconds = SecondsSince(start);
        kit_testing::RunGuiUntil([] { return false; }, 200);  // the last repaint counts too
        const double gui_worst_ms = kit_testing::StopStallMonitor();
        done = true;
        probe.join();
        kit_testing::SetAlertAutoAnswer(std::nullopt);

        std::printf("rows searched:             %d (%d files x %d hits)\n", rows, files, hits);
        std::printf("outcome:                   %s\n", outcome.c_str());
        std::printf("status line 200 ms later:  %s\n", status().c_str());
        std::printf("Replace to outcome:        %.2f s%s\n", seconds, ok ? "" : " (TIMED OUT)");
        std::printf("longest GUI thread gap:    %.1f ms (its timer ticks every 5 ms)\n",
                    gui_worst_ms);
        std::printf("longest window answer:     %.1f ms (polled every 1 ms)\n", window_worst_ms);
    }
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return ok ? 0 : 1;
}
