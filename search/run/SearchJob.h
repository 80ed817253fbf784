#pragma once
// One search: what it looks for and where, as the options window held them when it started, and
// where it reports. Start_TVX builds one per search from the window's state; the walk, the pool,
// its workers, the delivery and the filter read only this object, never the window's globals.
//
// Threads: built while no search thread runs, on the thread that starts the search; read by the
// search thread and its workers at once while it runs, which is safe because nothing in it
// changes then but the counters and the stop token, atomic each, and what the report guards
// itself (UseIndex comes before the start). Outlives its search thread.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "search/index/QueryPlan.h"
#include "search/match/Matcher.h"
#include "search/match/StopToken.h"
#include "search/walk/ExtensionFilter.h"
#include "search/walk/WalkOptions.h"

namespace trovex::index {
class IndexService;
}

namespace trovex::run {

struct SearchCounters;
class SearchReport;

class SearchJob {
  public:
    // How far the search may go ahead of its rows, and on how many threads.
    struct Limits {
        int workers = 0;               // threads besides the search thread
        bool adapt_workers = false;    // let in only as many as speed it up (WorkerGate)
        size_t ahead_cap = 8u << 20;   // bytes of listings and hits held ahead of the rows
        int folder_descriptors = 256;  // most folder descriptors all threads hold open at a time
    };

    // `matcher` must not be null. `report` and `counters` are not owned and must outlive the
    // job; `keep_going`, not owned and may be null, is lowered to cancel the search (its stop
    // token then reads as stopped). With
    // `skip_filtered` the walk leaves out hidden entries, those the ignore rules exclude and
    // binary files (see EntryFilter), and reads every other file as text (TextFileSource).
    SearchJob(std::string start_path, bool subdirectories, walk::ExtensionFilter scope,
              std::unique_ptr<match::Matcher> matcher, SearchReport& report,
              SearchCounters& counters, const std::atomic<bool>* keep_going, const Limits& limits,
              bool skip_filtered = false);
    SearchJob(const SearchJob&) = delete;
    SearchJob& operator=(const SearchJob&) = delete;

    // A job from the options window's state (search_string, a literal already lowered with
    // ignore case or a regular expression as typed, the option flags, htvx_skip_filtered_flag
    // among them, and file_scope_tokens), cancelled through search_in_progress_flag. Null when
    // memory is short or the regular expression does not compile (pattern_problem,
    // PatternCheck.h, says why).
    static std::unique_ptr<SearchJob> FromWindowState(const char* directory, SearchReport& report,
                                                      SearchCounters& counters,
                                                      const Limits& limits);
    // What the window's pattern asks of the text for the index (QueryPlan.h). May throw
    // std::bad_alloc.
    static index::QueryPlan WindowIndexPlan();

    // The search reads through `service`'s index where it holds the tree (`plan` says what a
    // match needs), and has it build one once the search ends not cancelled. Before the search
    // starts; without it the search scans and builds nothing. `service` is not owned.
    void UseIndex(index::IndexService* service, index::QueryPlan plan)
    {
        index_service_ = service;
        index_plan_ = std::move(plan);
    }
    index::IndexService* index_service() const { return index_service_; }
    const index::QueryPlan& index_plan() const { return index_plan_; }

    // Where the walk goes and what it leaves out.
    const walk::WalkOptions& walk() const { return walk_; }
    const std::string& start_path() const { return walk_.start_path; }
    bool subdirectories() const { return walk_.subdirectories; }
    const walk::ExtensionFilter& scope() const { return walk_.scope; }
    const match::Matcher& matcher() const { return *matcher_; }
    SearchReport& report() const { return report_; }
    SearchCounters& counters() const { return counters_; }
    const Limits& limits() const { return limits_; }
    bool skip_filtered() const { return walk_.skip_filtered; }
    // The search's one way to stop, read by its pool, workers, searchers and delivery: stopped
    // by a cancel, a full list or the pool's end. Any thread.
    match::StopToken& stop() const { return stop_; }
    // Cancelled through `keep_going`, as opposed to stopped by the search itself.
    bool Cancelled() const { return stop_.Cancelled(); }

  private:
    const walk::WalkOptions walk_;
    const std::unique_ptr<match::Matcher> matcher_;
    SearchReport& report_;
    SearchCounters& counters_;
    mutable match::StopToken stop_;
    const Limits limits_;
    index::IndexService* index_service_ = nullptr;  // not owned; null: no index
    index::QueryPlan index_plan_;
};

}  // namespace trovex::run
