#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace trovex::match {

// One occurrence, as a FileSearcher reports it.
struct TextHit {
    int64_t line_number;    // 1-based line of the occurrence
    std::string_view text;  // the line as it is shown; valid only during the callback
    size_t column;          // byte offset of the occurrence within the line
    // Byte offset of the occurrence within text. It equals column when the line is shown
    // whole and differs when text is an excerpt of a long line.
    size_t text_column;
    size_t length;  // bytes the occurrence covers, from column (and from text_column)
};

}  // namespace trovex::match
