#pragma once
// What the search now shown looked for, as Start_TVX read it from the options window: the
// pattern and the options that decide where its hits lie. A replace works the hits out again from
// this, not from the window's present state, which the user may have changed since.
//
// Threads: Record on the thread that starts a search (MatchListReport::Clear); Current on any.
// Guarded by an internal mutex.

#include <memory>
#include <string>

namespace trovex::match {
class Matcher;
}

struct SearchedPattern {
    std::string pattern;  // a literal already lowered with ignore case, or a regex as typed
    bool regex = false;
    bool ignore_case = false;
    bool whole_word = false;

    // Takes the pattern from the search state (search_string and the option flags).
    static void RecordFromSearchState();
    static void Record(SearchedPattern pattern);
    static SearchedPattern Current();

    // The matcher the search ran with, which finds the same hits in the same file; null when the
    // pattern does not compile (it did for the search) or memory is short.
    std::unique_ptr<trovex::match::Matcher> NewMatcher() const;
};
