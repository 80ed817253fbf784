#pragma once

#include <cstddef>
#include <string_view>

namespace trovex::match {

// How a hit in a line too long to show whole is shown: the bytes around it, with a cut mark for
// each end of the line that is left out. Shared by every searcher, so that a row looks the same
// whichever mode found it.
namespace line_excerpt {

// Lines of at most this many bytes are shown whole.
constexpr size_t kMaxShownLine = 65534;
// Bytes shown on each side of a hit in a longer line.
constexpr size_t kContext = 256;
constexpr std::string_view kCutMark = "...";

struct Excerpt {
    std::string_view text;  // in the caller's out buffer
    size_t text_column;     // where the hit starts within text
};

// Builds the excerpt of the hit [at, at + length) from the line bytes [from, stop), which hold
// it. cut_front and cut_end say whether the line goes on before from and after stop; a cut end
// is moved inward (by at most three bytes) so that no UTF-8 sequence is split. out needs room
// for stop - from bytes and two cut marks.
Excerpt Cut(const char* from, const char* at, size_t length, const char* stop, bool cut_front,
            bool cut_end, char* out) noexcept;

}  // namespace line_excerpt

}  // namespace trovex::match
