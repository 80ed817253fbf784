#pragma once
// Runs whole searches in a test without a window: a SearchJob built directly, walked by the pool
// and handed on by the delivery on a thread of its own, as the search thread does, its rows kept
// in memory as the result list would show them. Used from the test's thread, one search at a
// time.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "search/index/QueryPlan.h"
#include "search/match/AsciiCase.h"
#include "search/match/LiteralMatcher.h"
#include "search/match/RegexMatcher.h"
#include "search/run/OrderedDelivery.h"
#include "search/run/SearchCounters.h"
#include "search/run/SearchDefaults.h"
#include "search/run/SearchJob.h"
#include "search/run/SearchPool.h"
#include "search/run/SearchReport.h"
#include "search/run/SearchRun.h"
#include "search/run/SearchServices.h"
#include "search/run/ThreadStarter.h"
#include "search/walk/ExtensionFilter.h"

// The rows as the result list shows them: a file row as its path, a hit row as a TAB, the line
// number as "%4d" and three blanks, and the whole line, NULs included. With a limit it takes no
// more rows than that, as a full list. Written by the search thread; Rows() and Clear() may be
// called from any thread, and the lock guards the rows.
class ListRowsReport : public trovex::run::SearchReport {
  public:
    explicit ListRowsReport(size_t limit = 0) : limit_(limit) {}

    bool BeginFile(const char* path, bool) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (FullLocked())
            return false;
        file_at_ = rows_.size();
        rows_.push_back(path);
        return true;
    }
    bool AddHit(int64_t line_number, std::string_view text, size_t, size_t) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (FullLocked())
            return false;
        char number[32];
        snprintf(number, sizeof number, "\t%4lld   ", static_cast<long long>(line_number));
        rows_.push_back(number + std::string(text));
        longest_text_ = std::max(longest_text_, text.size());
        return true;
    }
    void EndFile(bool keep) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!keep)
            rows_.resize(file_at_);
    }
    void Flush() override {}
    bool Full() const override
    {
        std::lock_guard<std::mutex> guard(lock_);
        return FullLocked();
    }
    void Clear() override
    {
        std::lock_guard<std::mutex> guard(lock_);
        rows_.clear();
        longest_text_ = 0;
    }
    int64_t Capacity() const override { return static_cast<int64_t>(limit_); }
    int64_t RowsLeft() const override
    {
        std::lock_guard<std::mutex> guard(lock_);
        return limit_ > 0 ? static_cast<int64_t>(limit_ - rows_.size()) : -1;
    }

    std::vector<std::string> Rows() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return rows_;
    }
    // The longest hit text the scanner handed on.
    size_t LongestText() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return longest_text_;
    }

  private:
    bool FullLocked() const { return limit_ > 0 && rows_.size() >= limit_; }

    const size_t limit_;
    mutable std::mutex lock_;
    std::vector<std::string> rows_;
    size_t file_at_ = 0;
    size_t longest_text_ = 0;
};

// What a search looks for and how, as the options window would set it. A literal needle, lowered
// with ignore case as the window lowers it, or a regular expression as typed.
struct SearchSetup {
    bool ignore_case = false;
    bool regex = false;
    bool whole_word = false;
    bool subdirectories = true;
    bool limit_scope = false;
    std::string extensions = "c cpp cc h hpp";
    bool skip_filtered = false;  // hidden, ignored and binary files
    int workers = -1;            // below 0: the program's default count, let in as they help
    size_t ahead_cap = 0;        // 0: the default
    size_t row_limit = 0;        // 0: no limit
    // The index the search reads through and has built once it ends; null: it scans.
    trovex::index::IndexService* index = nullptr;
};

// The default threads, counted by name while their bodies run: how a test sees which of the
// search's threads are alive. Any thread.
class CountedThreads : public trovex::run::ThreadStarter {
  public:
    std::unique_ptr<Thread> Start(const char* name, Priority priority,
                                  std::function<void()> body) override
    {
        const std::string key = name;
        Count(key, 1);
        std::unique_ptr<Thread> thread = trovex::run::default_thread_starter().Start(
            name, priority, [this, key, body = std::move(body)] {
                body();
                Count(key, -1);
            });
        if (!thread)
            Count(key, -1);
        return thread;
    }

    int Live(const std::string& name) const
    {
        std::lock_guard<std::mutex> guard(lock_);
        const auto found = live_.find(name);
        return found != live_.end() ? found->second : 0;
    }

  private:
    void Count(const std::string& name, int change)
    {
        std::lock_guard<std::mutex> guard(lock_);
        live_[name] += change;
    }

    mutable std::mutex lock_;
    std::map<std::string, int> live_;  // lock_
};

class SearchRunner {
  public:
    SearchRunner() = default;
    ~SearchRunner()
    {
        Cancel();
        Join();
    }
    SearchRunner(const SearchRunner&) = delete;
    SearchRunner& operator=(const SearchRunner&) = delete;

    // Starts a search of `directory` and returns at once; the search before it is stopped and
    // waited for first.
    void Start(const std::string& needle, const std::string& directory,
               const SearchSetup& setup = {})
    {
        Cancel();
        Join();
        std::string text = needle;
        if (setup.ignore_case && !setup.regex)
            trovex::match::ascii_case::LowerInPlace(text.data());
        report_ = std::make_unique<ListRowsReport>(setup.row_limit);
        counters_ = std::make_unique<trovex::run::SearchCounters>();
        keep_going_ = true;
        job_ = std::make_unique<trovex::run::SearchJob>(
            directory, setup.subdirectories,
            trovex::walk::ExtensionFilter(setup.limit_scope, setup.extensions),
            MatcherFor(text, setup), *report_, *counters_, &keep_going_, LimitsFor(setup),
            setup.skip_filtered);
        if (setup.index != nullptr)
            job_->UseIndex(setup.index, setup.regex
                                            ? trovex::index::plan_regex(text, setup.ignore_case)
                                            : trovex::index::plan_literal(text));
        {
            std::lock_guard<std::mutex> guard(lock_);
            done_ = false;
        }
        opened_ = false;
        truncated_ = false;
        thread_ = std::thread([this] { RunJob(); });
    }

    // Runs a search to its end. False when it did not end in time.
    bool Run(const std::string& needle, const std::string& directory, const SearchSetup& setup = {})
    {
        Start(needle, directory, setup);
        return Wait();
    }

    // Waits until the search has ended and its workers are joined. False when it did not in time.
    bool Wait(int timeout_ms = 30000)
    {
        std::unique_lock<std::mutex> guard(lock_);
        if (!ended_.wait_for(guard, std::chrono::milliseconds(timeout_ms), [&] { return done_; }))
            return false;
        guard.unlock();
        Join();
        return true;
    }

    // Waits until `condition` holds, looking every millisecond. False when it did not in time.
    static bool WaitUntil(const std::function<bool()>& condition, int timeout_ms = 30000)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // How many of the search's threads named `name` run now.
    int LiveThreads(const std::string& name) const { return threads_.Live(name); }

    // What "Cancel" does.
    void Cancel() { keep_going_ = false; }

    std::vector<std::string> Rows() const { return report_ ? report_->Rows() : Nothing(); }
    ListRowsReport& report() { return *report_; }
    // The counts of the latest search.
    const trovex::run::SearchCounters& counters() const { return *counters_; }
    // How the latest search ended; read once Wait has returned true.
    bool opened() const { return opened_; }
    bool truncated() const { return truncated_; }

  private:
    static std::vector<std::string> Nothing() { return {}; }

    static std::unique_ptr<trovex::match::Matcher> MatcherFor(const std::string& text,
                                                              const SearchSetup& setup)
    {
        if (setup.regex)
            return trovex::match::RegexMatcher::Compile(
                text, trovex::match::RegexOptions{setup.ignore_case, setup.whole_word}, nullptr);
        return std::make_unique<trovex::match::LiteralMatcher>(text, setup.ignore_case, 0,
                                                               setup.whole_word);
    }

    // The limits the program gives a search.
    static trovex::run::SearchJob::Limits LimitsFor(const SearchSetup& setup)
    {
        return trovex::run::search_limits_for(setup.workers, setup.ahead_cap);
    }

    // The search thread's part: the walk, the rows, and the workers' end.
    void RunJob()
    {
        trovex::run::SearchServices services;
        services.threads = &threads_;
        trovex::run::SearchPool pool(*job_, services);
        std::unique_ptr<trovex::walk::WalkFolder> root = pool.Begin();
        opened_ = root != nullptr;
        if (root) {
            pool.Start();
            trovex::run::OrderedDelivery delivery(pool, *job_);
            truncated_ = delivery.Run(root.get());
            job_->report().Done();
        }
        pool.Finish();
        if (root && !job_->Cancelled())
            trovex::run::index_after_search(*job_);
        std::lock_guard<std::mutex> guard(lock_);
        done_ = true;
        ended_.notify_all();
    }

    void Join()
    {
        if (thread_.joinable())
            thread_.join();
    }

    std::unique_ptr<ListRowsReport> report_;
    std::unique_ptr<trovex::run::SearchCounters> counters_;
    std::atomic<bool> keep_going_{true};
    std::unique_ptr<trovex::run::SearchJob> job_;  // read by the search thread while it runs
    std::atomic<bool> opened_{false};
    std::atomic<bool> truncated_{false};
    CountedThreads threads_;  // the pool's
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable ended_;
    bool done_ = true;  // guarded by lock_
};
