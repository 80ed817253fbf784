// The regex search on one line of a given size (default 2 GiB) served from memory, never from
// disk: the time to search it whole, the peak memory, and how long a cancel takes to end the
// search in its middle, for a plain pattern, one that never matches, and one that backtracks
// without end on every window.
//
//   regex_long_line_bench [GIB]
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "search/match/HitSink.h"
#include "search/match/RegexMatcher.h"
#include "search/source/ByteSource.h"

using namespace trovex::source;
using namespace trovex::match;

namespace {

using Clock = std::chrono::steady_clock;

// `size` bytes of 'a' with a "Z!" every 100,000 bytes and no newline.
class OneLineSource : public ByteSource {
  public:
    explicit OneLineSource(uint64_t size) : left_(size) {}
    ssize_t Read(char* buf, size_t cap) override
    {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(cap, left_));
        memset(buf, 'a', n);
        for (uint64_t at = (served_ + 99999) / 100000 * 100000; at + 1 < served_ + n;
             at += 100000) {
            buf[at - served_] = 'Z';
            buf[at - served_ + 1] = '!';
        }
        served_ += n;
        left_ -= n;
        return static_cast<ssize_t>(n);
    }

  private:
    uint64_t left_;
    uint64_t served_ = 0;
};

class Counter : public HitSink {
  public:
    void OnHit(const TextHit&) override { ++rows; }
    uint64_t rows = 0;
};

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const uint64_t size = (argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2) << 30;
    for (std::string_view pattern : {"Z!a+Z", "Za{3}b", "(a+)+$"}) {
        RegexError error;
        std::unique_ptr<RegexMatcher> matcher = RegexMatcher::Compile(pattern, {}, &error);
        std::unique_ptr<FileSearcher> searcher = matcher->NewSearcher();

        OneLineSource whole(size);
        Counter counter;
        const Clock::time_point start = Clock::now();
        searcher->Search(whole, counter);
        const double seconds = Milliseconds(Clock::now() - start) / 1000;

        double worst_cancel = 0;
        for (int round = 0; round < 5; ++round) {
            std::atomic<bool> keep_going{true};
            Clock::time_point stopped_at;
            std::thread stopper([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100 + 37 * round));
                stopped_at = Clock::now();
                keep_going.store(false);
            });
            OneLineSource endless(~uint64_t{0} >> 1);
            Counter ignored;
            trovex::match::StopToken stop(&keep_going);
            searcher->Search(endless, ignored, &stop);
            const Clock::time_point returned = Clock::now();
            stopper.join();
            worst_cancel = std::max(worst_cancel, Milliseconds(returned - stopped_at));
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        printf("%-8s %llu GiB line: rows %llu, %.2f s (%.0f MB/s), too complex %llu, "
               "worst cancel %.2f ms, peak RSS %ld MiB\n",
               std::string(pattern).c_str(), static_cast<unsigned long long>(size >> 30),
               static_cast<unsigned long long>(counter.rows), seconds, size / seconds / 1e6,
               static_cast<unsigned long long>(searcher->counters().lines_too_complex),
               worst_cancel, usage.ru_maxrss / 1024);
    }
    return 0;
}
