/*
 * Checks how a WorkerGate decides how many workers may run, from the rate at which files get done.
 * The tests make up the clock times passed to Done, so no measured speed affects the steps. After
 * each span the gate compares rates and lets more workers in, or settles on the count that served
 * best. The last test uses a real thread to see that a parked worker is released by a step up and
 * by a stop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "search/match/StopToken.h"
#include "search/run/WorkerGate.h"

using namespace trovex::run;
using Clock = WorkerGate::Clock;

namespace {

// Feeds `gate` one span for each rate (files a second), as one worker's reports would, starting
// at `*now`.
void feed_spans(WorkerGate& gate, const std::vector<double>& rates, Clock::time_point* now)
{
    // This report starts the clock and its file isn't part of the span, so each later call
    // delivers a full kSpanFiles. At a rate of 100 that call comes kSpanFiles / 100 seconds after
    // the one before.
    gate.Done(1, *now);  // opens the first span
    for (double rate : rates) {
        const auto span = std::chrono::duration<double>(WorkerGate::kSpanFiles / rate);
        *now += std::chrono::duration_cast<Clock::duration>(span);
        gate.Done(WorkerGate::kSpanFiles, *now);
    }
}

TEST(WorkerGateTest, LetsWorkersInWhileTheRateRises)
{
    // A rate belongs to the count in force during its span. With 100, 130, 120 the gate measures
    // 100 at 4 workers, 130 at 6 and 120 at 9, so it returns to 6 and settles. A gain from 100 to
    // 103 is too small to keep the step.
    const struct {
        const char* what;
        int workers;
        std::vector<double> rates;  // one for each span, at the counts 4, 6, 9, 13, 16
        int active;
        bool settled;
    } cases[] = {
        {"no span measured yet", 16, {}, 4, false},
        {"rises at every step: all of them", 16, {100, 150, 220, 300, 380}, 16, true},
        {"falls past 6: back to 6", 16, {100, 130, 120}, 6, true},
        {"the step to 6 gains too little: back to 4", 16, {100, 103}, 4, true},
        {"falls at the first step: back to 4", 16, {100, 60}, 4, true},
        {"still rising", 16, {100, 150}, 9, false},
        {"once settled, later spans change nothing", 16, {100, 130, 120, 500, 900}, 6, true},
        {"fewer than the first count: all run", 3, {100}, 3, true},
        {"no workers", 0, {100}, 0, true},
    };
    for (const auto& c : cases) {
        WorkerGate gate(c.workers, true);
        Clock::time_point now = Clock::now();
        feed_spans(gate, c.rates, &now);
        EXPECT_EQ(gate.Active(), c.active) << c.what;
        EXPECT_EQ(gate.Settled(), c.settled) << c.what;
    }
}

TEST(WorkerGateTest, AFixedCountRunsAllFromTheStart)
{
    WorkerGate gate(12, false);
    Clock::time_point now = Clock::now();
    feed_spans(gate, {100, 10, 1}, &now);
    EXPECT_EQ(gate.Active(), 12);
    EXPECT_TRUE(gate.Settled());
    // Worker indexes start at 0, so 11 is the last of the 12.
    EXPECT_TRUE(gate.MayRun(11));
    EXPECT_FALSE(gate.MayRun(12));
}

TEST(WorkerGateTest, LettingAllInRunsEveryWorkerWhateverTheRates)
{
    WorkerGate gate(16, true);
    Clock::time_point now = Clock::now();
    feed_spans(gate, {100}, &now);
    // One span has raised the count from 4 to 6, so indexes 0 to 5 may run and 6 is the first
    // still parked.
    ASSERT_FALSE(gate.MayRun(6));
    gate.LetAllIn();
    feed_spans(gate, {50, 10}, &now);  // falling rates park no one once all are in
    EXPECT_EQ(gate.Active(), 16);
    EXPECT_TRUE(gate.Settled());
    EXPECT_TRUE(gate.MayRun(15));
}

TEST(WorkerGateTest, SpansAreCountedInFilesNotReports)
{
    WorkerGate gate(16, true);
    Clock::time_point now = Clock::now();
    // These 8 files open the span and don't count towards it. Were a span 32 files, the loop would
    // report 24 and stay at 4 workers, and the final 8 would complete it.
    gate.Done(8, now);
    // Many small reports, one span's worth short of a file, then the rest: one step only.
    for (size_t done = 0; done + 8 < WorkerGate::kSpanFiles; done += 8) {
        now += std::chrono::microseconds(10);
        gate.Done(8, now);
        ASSERT_EQ(gate.Active(), 4);
    }
    now += std::chrono::microseconds(10);
    gate.Done(8, now);
    EXPECT_EQ(gate.Active(), 6);
}

TEST(WorkerGateTest, AParkedWorkerRunsOnceLetInOrStopped)
{
    for (bool stop : {false, true}) {
        std::mutex lock;
        WorkerGate gate(16, true);
        trovex::match::StopToken stop_token(nullptr);
        int index = -1;
        // Enter hands out indexes in order, so the fifth call returns 4, one past those let in at
        // the start.
        for (int i = 0; i < 5; ++i)
            index = gate.Enter();  // the fifth worker: parked at first
        ASSERT_FALSE(gate.MayRun(index));
        std::atomic<bool> passed{false};
        std::thread worker([&] {
            std::unique_lock<std::mutex> guard(lock);
            gate.WaitTurn(guard, index, stop_token);
            passed = true;
        });
        {
            // The worker holds the same mutex while it checks its turn, so a change made under it
            // can't fall between that check and the wait. If the worker arrives later, it finds
            // the change already made.
            std::lock_guard<std::mutex> guard(lock);
            if (stop) {
                stop_token.Stop();
                gate.WakeAll();
            } else {
                Clock::time_point now = Clock::now();
                feed_spans(gate, {100}, &now);  // lets two more in
            }
        }
        worker.join();
        EXPECT_TRUE(passed) << (stop ? "stopped" : "let in");
        // A stop ends the wait without giving the worker a turn, so after WaitTurn returns MayRun
        // can still be false.
        EXPECT_EQ(gate.MayRun(index), !stop);
    }
}

}  // namespace
