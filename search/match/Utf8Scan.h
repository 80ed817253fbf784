#pragma once

#include <cstddef>

namespace trovex::match {

// Finds where a byte range stops being plain UTF-8 text: the regex prefilter may only run over
// valid UTF-8 without NUL bytes (a NUL ends a line's text; see LiteralSearcher).
namespace utf8_scan {

// Offset of the first NUL byte or the first byte of an invalid UTF-8 sequence in [p, p + n), or n
// when there is none. Valid is RFC 3629's UTF-8: no overlong forms, no surrogates, nothing past
// U+10FFFF; a sequence cut off by the range's end is invalid.
size_t FindInvalidOrNul(const char* p, size_t n) noexcept;

}  // namespace utf8_scan

}  // namespace trovex::match
