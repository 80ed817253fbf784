// SearchJob::FromWindowState: the part of the job that reads the options window's globals. It is
// built into trovex_search_state with the globals themselves, so trovex_search reads none.
#include <cstring>
#include <new>
#include <utility>

#include "search/match/LiteralMatcher.h"
#include "search/match/RegexMatcher.h"
#include "search/run/SearchJob.h"
#include "search/state/SearchState.h"

namespace trovex::run {

namespace {

// The text of a fixed-size buffer, never read past its end whatever it holds.
std::string buffer_text(const char* buffer, size_t size)
{
    return buffer != nullptr ? std::string(buffer, strnlen(buffer, size - 1)) : std::string();
}

// The matcher the option flags ask for; null when the pattern does not compile (the options
// window has refused it before) or memory is short. May throw std::bad_alloc.
std::unique_ptr<match::Matcher> window_matcher()
{
    const std::string text = buffer_text(search_string, kSearchStringSize);
    if (htvx_regex_flag)
        return match::RegexMatcher::Compile(
            text, match::RegexOptions{htvx_ignore_case_flag, htvx_whole_word_flag}, nullptr);
    return std::make_unique<match::LiteralMatcher>(text, htvx_ignore_case_flag, 0,
                                                   htvx_whole_word_flag);
}

}  // namespace

index::QueryPlan SearchJob::WindowIndexPlan()
{
    const std::string text = buffer_text(search_string, kSearchStringSize);
    return htvx_regex_flag ? index::plan_regex(text, htvx_ignore_case_flag)
                           : index::plan_literal(text);
}

std::unique_ptr<SearchJob> SearchJob::FromWindowState(const char* directory, SearchReport& report,
                                                      SearchCounters& counters,
                                                      const Limits& limits)
{
    // Strings allocate and may throw; nothing may leave here but a null job.
    try {
        std::unique_ptr<match::Matcher> matcher = window_matcher();
        if (!matcher)
            return nullptr;
        walk::ExtensionFilter scope(htvx_limit_file_scope_flag,
                                    buffer_text(file_scope_tokens, kFileScopeTokensSize));
        return std::make_unique<SearchJob>(
            directory != nullptr ? directory : "", htvx_subdirectory_flag, std::move(scope),
            std::move(matcher), report, counters, &search_in_progress_flag, limits,
            htvx_skip_filtered_flag);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace trovex::run
