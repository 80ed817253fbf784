#pragma once
// The check the options window makes of its search string before a search starts, in the
// search's own terms, so that the window knows nothing of the regex engine. Pure; any thread.

#include <string>
#include <string_view>

namespace trovex::match {

// The alert's text when `pattern` cannot start a search in this mode: "Invalid regular
// expression: MESSAGE at offset N" for a regular expression the engine refuses. Empty when the
// search may start (a literal always may; so does a pattern that only memory short stopped, which
// the start then reports).
std::string pattern_problem(std::string_view pattern, bool regex, bool ignore_case,
                            bool whole_word);

}  // namespace trovex::match
