#pragma once

#include <string>
#include <string_view>

// The longest run of bytes that every match of a PCRE2 pattern (compiled with PCRE2_UTF) must
// contain, read off the pattern's top level: plain characters that no quantifier makes optional
// or repeats, outside groups, classes and alternation. Empty when there is no such run or the
// pattern uses a form this reading does not follow (option settings, \Q...\E).
//
// With ignore_case the run holds ASCII characters only and none of k and s, whose case pairs
// under PCRE2 include characters beyond ASCII (the Kelvin sign, the long s): an ASCII-folding
// literal search then finds every line PCRE2 could match.
std::string RequiredLiteral(std::string_view pattern, bool ignore_case);
