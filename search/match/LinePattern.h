#pragma once

#include <string_view>

namespace trovex::match {

// What a pattern's text tells about its matches in a line, for the engine's block prefilter
// (RegexMatcher), which scans the lines of a block together in multi-line mode to find the next
// line where a match starts. Both answers are conservative: a wrong one would lose a row, a
// cautious one only costs the prefilter.
namespace line_pattern {

// Whether a pattern's matches in a line are independent of the text around the line, so that
// scanning lines together (in multi-line mode) finds each of them, at the same start. It may say
// no to a pattern that is safe: \A, \z, \G, \K, lookaround, verbs and option settings that may
// turn multi-line mode off all get a no.
bool MatchStaysInItsLine(std::string_view pattern) noexcept;

// Whether a match of the pattern may hold a '\n' (in a block scan it then runs on into the lines
// after its own). It may say yes to a pattern that cannot.
bool MayMatchANewline(std::string_view pattern) noexcept;

}  // namespace line_pattern

}  // namespace trovex::match
