#pragma once
// The search's globals as a test leaves them: every fixture that changes one holds a
// ScopedSearchGlobals, which puts back what it found when the fixture ends, also when an
// assertion ended the test half way. While it lives, skipping hidden, ignored and binary files,
// regular expressions and whole words are off: a test searches every file for the literal
// unless it turns one of them on.

#include <atomic>
#include <mutex>

#include "options/SearchHalt.h"
#include "platform/storage/BPath.h"
#include "results/MatchList.h"
#include "search/state/SearchState.h"
#include "search/state/SearchThread.h"

class ScopedSearchGlobals {
  public:
    ScopedSearchGlobals()
        : subdirectory_(htvx_subdirectory_flag), ignore_case_(htvx_ignore_case_flag),
          limit_file_scope_(htvx_limit_file_scope_flag), skip_filtered_(htvx_skip_filtered_flag),
          regex_(htvx_regex_flag), whole_word_(htvx_whole_word_flag),
          in_progress_(search_in_progress_flag.load()), search_string_(search_string),
          file_scope_tokens_(file_scope_tokens), filename_(filename), file_buffer_(file_buffer),
          start_path_(TVX_start_path), halt_target_(search_halt_target),
          end_handler_(search_end_handler), report_(search_report)
    {
        htvx_skip_filtered_flag = false;
        htvx_regex_flag = false;
        htvx_whole_word_flag = false;
        std::lock_guard<std::mutex> guard(selected_path_lock);
        selected_path_ = selected_path;
    }

    // Runs after the fixture has stopped its search: no search thread reads these then.
    // The match list's limit and text budget and the workers go back to the defaults, which no
    // test starts without.
    ~ScopedSearchGlobals()
    {
        htvx_subdirectory_flag = subdirectory_;
        htvx_ignore_case_flag = ignore_case_;
        htvx_limit_file_scope_flag = limit_file_scope_;
        htvx_skip_filtered_flag = skip_filtered_;
        htvx_regex_flag = regex_;
        htvx_whole_word_flag = whole_word_;
        search_in_progress_flag = in_progress_;
        search_string = search_string_;
        file_scope_tokens = file_scope_tokens_;
        filename = filename_;
        file_buffer = file_buffer_;
        TVX_start_path = start_path_;
        search_halt_target = halt_target_;
        search_end_handler = end_handler_;
        search_report = report_;
        set_search_workers(-1);
        set_search_ahead_cap(0);
        set_match_list_limit(0);
        set_match_list_text_budget(0);
        std::lock_guard<std::mutex> guard(selected_path_lock);
        selected_path = selected_path_;
    }

    ScopedSearchGlobals(const ScopedSearchGlobals&) = delete;
    ScopedSearchGlobals& operator=(const ScopedSearchGlobals&) = delete;

  private:
    const bool subdirectory_;
    const bool ignore_case_;
    const bool limit_file_scope_;
    const bool skip_filtered_;
    const bool regex_;
    const bool whole_word_;
    const bool in_progress_;
    char* const search_string_;      // not owned: whoever allocated it frees it
    char* const file_scope_tokens_;  // not owned
    char* const filename_;           // not owned
    char* const file_buffer_;        // not owned
    const BPath start_path_;
    BLooper* const halt_target_;  // not owned
    const SearchEndHandler end_handler_;
    trovex::run::SearchReport* const report_;  // not owned
    BPath selected_path_;
};
