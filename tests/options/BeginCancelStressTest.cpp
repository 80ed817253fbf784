// Begin and Cancel pressed in quick succession, hundreds of times, as an impatient user does:
// every search that is let run to its end must show exactly what a search on a quiet program
// shows. Under the thread checker this is also where a search that outlives its Cancel meets
// the next Begin.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "options/HWindowControl.h"
#include "options/OptionsMessages.h"
#include "platform/testing/KitTesting.h"
#include "search/state/SearchState.h"
#include "search/state/SearchThread.h"
#include "tests/support/OptionsWindowFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

class BeginCancelStressTest : public OptionsWindowFixture {
  protected:
    void SetUp() override
    {
        // Enough files that a search outlasts the longest wait before its Cancel, and many that
        // the extension limit keeps out, which the walk passes without touching the result list.
        for (int d = 0; d < 20; ++d) {
            for (int f = 0; f < 20; ++f) {
                const std::string name = "d" + std::to_string(d) + "/f" + std::to_string(f) + ".c";
                tree_.file(name, f % 3 == 0 ? "x\nneedle " + name + "\nNEEDLE\n" : "nothing\n");
            }
            for (int f = 0; f < 40; ++f)
                tree_.file("d" + std::to_string(d) + "/notes" + std::to_string(f) + ".txt",
                           "needle\n");
        }
        // And a file of 16 MiB of zeros (a hole, no disk) with no hit, which every search reads.
        const std::string zeros = tree_.file("zeros.c", "nothing\n");
        EXPECT_EQ(truncate(zeros.c_str(), 16 << 20), 0);
        MakeWindow();
        ASSERT_TRUE(window_->Lock());
        window_->search_text->SetText("needle");
        window_->directory_text->SetText(tree_.root().c_str());
        window_->file_scope_text->SetText("c h");
        window_->limit_scope_checkbox->SetValue(1);
        window_->Unlock();
        window_->PostMessage(kMsgLimitScopeToggled);
        ShowWindow();
    }

    bool Idle()
    {
        if (!window_->Lock())
            return false;
        const bool idle = std::string(window_->begin_button->Label()) == "Begin";
        window_->Unlock();
        return idle;
    }
    // Presses the button the way a click does and waits until the window has handled it.
    void Press()
    {
        window_->PostMessage(kMsgBeginOrCancel);
        ASSERT_TRUE(kit_testing::WaitForLooper(window_));
    }
    // Begin, then wait for the search's own end.
    std::vector<std::string> CompleteSearch()
    {
        Press();
        EXPECT_TRUE(kit_testing::RunGuiUntil([&] { return Idle(); }, 60000));
        return harness_.KitRows();
    }
};

TEST_F(BeginCancelStressTest, EverySearchLetRunShowsTheRowsOfAQuietOne)
{
    const std::vector<std::string> clean = CompleteSearch();
    ASSERT_EQ(clean.size(), 7u * 20 * 3) << "seven files with three rows in each folder";

    constexpr int kCycles = 300;
    // Slow builds (sanitizers) do fewer cycles rather than run for minutes.
    const auto deadline = Clock::now() + std::chrono::seconds(40);
    std::mt19937 random(8);
    std::uniform_int_distribution<int> wait_us(0, 1000);
    Clock::duration longest_cancel{0};
    int cycles = 0;
    int cancels = 0;
    for (; cycles < kCycles && Clock::now() < deadline; ++cycles) {
        Press();  // Begin
        const int64_t begun = current_search_number();
        const auto until = Clock::now() + std::chrono::microseconds(wait_us(random));
        while (Clock::now() < until)
            std::this_thread::yield();

        // Cancel, and Begin again the moment the window is back: the cancelled search may still
        // be ending then. A search that ended before the press makes it a Begin instead, which
        // the search number shows; that search is then let run to its end.
        const auto pressed = Clock::now();
        Press();
        if (current_search_number() == begun) {
            ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return Idle(); }));
            longest_cancel = std::max(longest_cancel, Clock::now() - pressed);
            ++cancels;
        } else {
            ASSERT_TRUE(kit_testing::RunGuiUntil([&] { return Idle(); }, 60000));
            ASSERT_EQ(harness_.KitRows(), clean) << "cycle " << cycles;
        }
        ASSERT_EQ(CompleteSearch(), clean) << "cycle " << cycles;
    }
    EXPECT_TRUE(kit_testing::TakeAnsweredAlerts().empty());
    EXPECT_GE(cycles, 20);
    // How many Cancels meet a running search depends on the machine's speed; that some do is
    // what makes the cycles a test of a Cancel followed at once by a Begin.
    EXPECT_GT(cancels, 0) << "no Cancel met a running search";
    const double longest_ms = std::chrono::duration<double, std::milli>(longest_cancel).count();
    RecordProperty("cycles", cycles);
    RecordProperty("cancels", cancels);
    RecordProperty("longest_cancel_to_begin_us", static_cast<int>(longest_ms * 1000));
    printf("%d Begin/Cancel cycles, %d of them cancelled a running search; longest Cancel to "
           "\"Begin\": %.2f ms\n",
           cycles, cancels, longest_ms);
}

}  // namespace
