#include "search/match/Utf8Scan.h"

#include <emmintrin.h>

namespace trovex::match {

namespace utf8_scan {

namespace {

// Length of the valid non-ASCII sequence at p (lead byte >= 0x80), or 0 when it is invalid.
size_t ValidSequenceLength(const unsigned char* p, size_t left)
{
    const unsigned char lead = p[0];
    size_t length;
    unsigned char second_min = 0x80;
    unsigned char second_max = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            second_min = 0xA0;  // overlong below
        } else if (lead == 0xED) {
            second_max = 0x9F;  // surrogates above
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            second_min = 0x90;
        } else if (lead == 0xF4) {
            second_max = 0x8F;  // past U+10FFFF above
        }
    } else {
        return 0;
    }
    if (left < length || p[1] < second_min || p[1] > second_max) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

}  // namespace

size_t FindInvalid(const char* text, size_t n) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < n) {
        // Sixteen ASCII bytes at a time: source text is mostly that.
        while (i + 16 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            if (_mm_movemask_epi8(v) != 0) {
                break;
            }
            i += 16;
        }
        if (i >= n) {
            break;
        }
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const size_t length = ValidSequenceLength(p + i, n - i);
        if (length == 0) {
            return i;
        }
        i += length;
    }
    return n;
}

}  // namespace utf8_scan

}  // namespace trovex::match
