/*
 * Keeps the last recorded search under a mutex and builds matchers from such a record. Record
 * replaces the pattern and its options together and Current returns a copy, so a reader never sees
 * half a change and can use its copy without the lock.
 */
#include "results/SearchedPattern.h"

#include <mutex>
#include <new>

#include "search/match/LiteralMatcher.h"
#include "search/match/RegexMatcher.h"
#include "search/state/SearchState.h"

namespace {
std::mutex pattern_mutex;
SearchedPattern recorded;  // guarded by pattern_mutex
}  // namespace

void SearchedPattern::RecordFromSearchState()
{
    Record(SearchedPattern{search_string != nullptr ? search_string : "", htvx_regex_flag,
                           htvx_ignore_case_flag, htvx_whole_word_flag});
}

void SearchedPattern::Record(SearchedPattern pattern)
{
    std::lock_guard lock(pattern_mutex);
    recorded = std::move(pattern);
}

SearchedPattern SearchedPattern::Current()
{
    std::lock_guard lock(pattern_mutex);
    return recorded;
}

std::unique_ptr<trovex::match::Matcher> SearchedPattern::NewMatcher() const
{
    // Running out of memory becomes null, like a regex that does not compile, so callers have one
    // result to test.
    try {
        if (regex)
            return trovex::match::RegexMatcher::Compile(pattern, {ignore_case, whole_word},
                                                        nullptr);
        return std::make_unique<trovex::match::LiteralMatcher>(pattern, ignore_case, 0, whole_word);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
