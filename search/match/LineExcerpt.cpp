#include "search/match/LineExcerpt.h"

#include <cstring>

namespace trovex::match {

namespace line_excerpt {

namespace {

bool IsUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Longest UTF-8 sequence minus its lead byte: how far a cut may move to keep one whole.
constexpr size_t kMaxContinuationBytes = 3;

}  // namespace

Excerpt Cut(const char* from, const char* at, size_t length, const char* stop, bool cut_front,
            bool cut_end, char* out) noexcept
{
    for (size_t i = 0;
         cut_front && i < kMaxContinuationBytes && from < at && IsUtf8Continuation(*from); ++i) {
        ++from;
    }
    // When the end is cut, the byte at stop is the first one left out; if it continues a
    // sequence, the sequence's start is left out too.
    const char* match_end = at + length;
    for (size_t i = 0;
         cut_end && i < kMaxContinuationBytes && stop > match_end && IsUtf8Continuation(*stop);
         ++i) {
        --stop;
    }
    size_t size = 0;
    if (cut_front) {
        std::memcpy(out, kCutMark.data(), kCutMark.size());
        size += kCutMark.size();
    }
    const size_t text_column = size + static_cast<size_t>(at - from);
    std::memcpy(out + size, from, static_cast<size_t>(stop - from));
    size += static_cast<size_t>(stop - from);
    if (cut_end) {
        std::memcpy(out + size, kCutMark.data(), kCutMark.size());
        size += kCutMark.size();
    }
    return {std::string_view(out, size), text_column};
}

}  // namespace line_excerpt

}  // namespace trovex::match
