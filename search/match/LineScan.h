#pragma once

#include <cstddef>

#include "search/match/SimdLevel.h"

namespace trovex::match {

// Byte scans that LiteralSearcher runs between occurrences: counting the line ends it skips
// and finding where a shown line stops. Vectorised on x86 (AVX2 when the CPU has it).
namespace line_scan {

// Number of '\n' bytes in [p, p + n).
size_t CountNewlines(const char* p, size_t n) noexcept;

// Offset of the first '\n' in [p, p + n), or n when there is none. A line's text runs to its
// newline: a NUL or any other byte is part of it.
size_t FindNewline(const char* p, size_t n) noexcept;

// The same with the kernels of one level, which must be supported (SimdLevelSupported).
size_t CountNewlines(const char* p, size_t n, SimdLevel level) noexcept;

}  // namespace line_scan

}  // namespace trovex::match
