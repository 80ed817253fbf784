/*
 * Trial-compiles a regular expression, discards the resulting matcher and turns a refusal into
 * alert text.
 */
#include "search/match/PatternCheck.h"

#include <new>

#include "search/match/RegexMatcher.h"

namespace trovex::match {

std::string pattern_problem(std::string_view pattern, bool regex, bool ignore_case, bool whole_word)
{
    if (!regex)
        return {};
    try {
        RegexError error;
        // Compile also returns null with no message when its matcher cannot be allocated, so an
        // empty message is not blamed on the pattern.
        if (RegexMatcher::Compile(pattern, RegexOptions{ignore_case, whole_word}, &error) ||
            error.message.empty())
            return {};
        return "Invalid regular expression: " + error.message + " at offset " +
               std::to_string(error.offset);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace trovex::match
