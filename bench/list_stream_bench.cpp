// Streams rows into an outline list the way a search does: a worker thread stores the rows'
// texts in one arena, locks the window, adds a file row and its hits, unlocks, and repeats.
// Meanwhile the GUI thread keeps running; the benchmark reports how long the GUI thread went
// without handling its events, how long until the view held every row, and the peak memory.
//
//   list_stream_bench [FILES [HITS_PER_FILE]]    (100000 files of 9 hits when not given)
//
// Run it from a Release build. It runs offscreen unless QT_QPA_PLATFORM names another platform.

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/interface/BOutlineListView.h"
#include "platform/interface/BScrollView.h"
#include "platform/interface/BStringItem.h"
#include "platform/interface/BWindow.h"
#include "platform/testing/KitTesting.h"
#include "platform/text/TextArena.h"

namespace {

double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // a benchmark needs no display
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int hits = argc > 2 ? std::atoi(argv[2]) : 9;
    const int total = files * (1 + hits);

    kit_testing::EnsureGui();
    auto* window = new BWindow(BRect(50, 50, 649, 549), "Stream", B_TITLED_WINDOW,
                               0);  // deletes itself on Quit
    BRect frame = window->Bounds();
    frame.right -= B_V_SCROLL_BAR_WIDTH;
    auto* list = new BOutlineListView(frame, "list", B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES);
    // The scroll view owns the list; the window owns the scroll view.
    window->AddChild(new BScrollView("scroll", list, B_FOLLOW_ALL_SIDES, 0, false, true));
    window->Show();
    kit_testing::FlushGui();
    const double rss_before = PeakRssMb();

    TextArenaRef texts = TextArena::Create();         // outlives the items
    std::vector<std::unique_ptr<BStringItem>> items;  // outlive the list
    items.reserve(static_cast<size_t>(total));
    std::atomic<bool> streamed{false};
    double stream_seconds = 0;

    const auto start = std::chrono::steady_clock::now();
    kit_testing::StartStallMonitor();
    std::thread worker([&] {
        char text[160];
        for (int f = 0; f < files; ++f) {
            std::snprintf(text, sizeof text,
                          "/home/user/src/project/module%03d/source_file_%06d.cpp", f % 1000, f);
            items.push_back(
                std::make_unique<BStringItem>(texts->Store({}, text), TextArenaRef(), 0, true));
            BStringItem* file = items.back().get();
            const size_t first_hit = items.size();
            for (int h = 0; h < hits; ++h) {
                std::snprintf(text, sizeof text,
                              "%5d: if (needle_%d != nullptr) return process(needle_%d, options);",
                              10 * h + 7, h, f);
                items.push_back(
                    std::make_unique<BStringItem>(texts->Store({}, text), TextArenaRef(), 0, true));
            }
            if (!list->LockLooper())
                return;
            list->AddItem(file);
            for (size_t i = first_hit; i < items.size(); ++i)
                list->AddUnder(items[i].get(), file);
            list->UnlockLooper();
        }
        stream_seconds = SecondsSince(start);
        streamed = true;
    });

    const bool all_shown = kit_testing::RunGuiUntil(
        [&] { return streamed && kit_testing::GuiRowCount(window, "list") == total; }, 600000);
    const double shown_seconds = SecondsSince(start);
    // The model knows every row before the view has laid them out: keep the GUI running a
    // while so that the last relayout and repaint count too.
    kit_testing::RunGuiUntil([] { return false; }, 1000);
    const double stall_ms = kit_testing::StopStallMonitor();
    worker.join();

    // Responsiveness once everything is in: a click on a row and the selection reaching the kit.
    const auto click_start = std::chrono::steady_clock::now();
    const bool clicked =
        kit_testing::ClickRow(window, "list", 5) && kit_testing::WaitForLooper(window);
    const double click_ms = SecondsSince(click_start) * 1000.0;
    int32 selected = -1;
    if (list->LockLooper()) {
        selected = list->CurrentSelection();
        list->UnlockLooper();
    }

    std::printf("rows streamed:            %d (%d files x %d hits)\n", total, files, hits);
    std::printf("kit side done after:      %.2f s\n", stream_seconds);
    std::printf("view holds every row at:  %.2f s%s\n", shown_seconds,
                all_shown ? "" : " (TIMED OUT)");
    std::printf("longest GUI stall:        %.1f ms\n", stall_ms);
    std::printf("click to kit selection:   %.1f ms (%s, row %d)\n", click_ms,
                clicked ? "ok" : "FAILED", selected);
    std::printf("peak RSS:                 %.0f MB (%.0f MB before streaming)\n", PeakRssMb(),
                rss_before);

    if (window->Lock())
        window->Quit();
    kit_testing::FlushGui();
    return all_shown && clicked && selected == 5 ? 0 : 1;
}
