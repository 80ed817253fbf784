#pragma once

#include <cstddef>

namespace trovex::match {

// Finds where a byte range stops being valid UTF-8: the regex prefilter may only run over that
// (a NUL is valid, U+0000).
namespace utf8_scan {

// Offset of the first byte of an invalid UTF-8 sequence in [p, p + n), or n when there is none.
// Valid is RFC 3629's UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF; a sequence
// cut off by the range's end is invalid.
size_t FindInvalid(const char* p, size_t n) noexcept;

}  // namespace utf8_scan

}  // namespace trovex::match
