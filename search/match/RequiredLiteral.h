#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trovex::match {

// The longest run of bytes that every match of a PCRE2 pattern (compiled with PCRE2_UTF) must
// contain, read off the pattern's top level: plain characters that no quantifier makes optional
// or repeats, outside groups, classes and alternation. Empty when there is no such run or the
// pattern uses a form this reading does not follow (option settings, \Q...\E).
//
// With ignore_case the run holds ASCII characters only and none of k and s, whose case pairs
// under PCRE2 include characters beyond ASCII (the Kelvin sign, the long s): an ASCII-folding
// literal search then finds every line PCRE2 could match.
std::string RequiredLiteral(std::string_view pattern, bool ignore_case);

// Every such run, the longest first (of equal ones the earlier): a line that holds a match holds
// each of them. Empty where RequiredLiteral is.
std::vector<std::string> RequiredLiterals(std::string_view pattern, bool ignore_case);

// A tail of a PCRE2 pattern that every match of it contains and that the engine finds faster, for
// a scan that only picks the lines worth matching: for `\b[a-z]{6,}[0-9]{3}_x`, `[0-9]{3}_x`, as
// digits are rarer in source text than letters. The whole pattern when its own start is as rare,
// or when it uses a form this reading does not follow (groups, alternation, backreferences, \Q,
// \K, \G and the like): only a sequence of characters, classes, \d \w \s \h \v and their negations,
// \b \B ^ $ and the dot, each with a greedy or lazy quantifier, is cut.
std::string RequiredTail(std::string_view pattern, bool ignore_case);

}  // namespace trovex::match
