/*
 * Counts newlines in wide blocks and finds the next one. The plain CountNewlines passes the best
 * level to the overload that picks a kernel. Each vector kernel hands the tail it cannot fill to
 * the next narrower one, ending in the scalar loop, so no load reads past the given range.
 */
#include "search/match/LineScan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if TROVEX_X86_SIMD
#include <immintrin.h>
#endif

namespace trovex::match {

namespace line_scan {
namespace {

size_t CountNewlinesScalar(const char* p, size_t n)
{
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) {
        count += p[i] == '\n';
    }
    return count;
}

#if TROVEX_X86_SIMD

// Each compare adds 1 to a byte lane per newline; a lane can take 255 additions before
// it must be summed into the total.
constexpr size_t kRoundsPerSum = 255;

size_t CountNewlinesSse2(const char* p, size_t n)
{
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    size_t count = 0;
    size_t i = 0;
    while (n - i >= 16) {
        // For 5000 bytes the rounds are 255, then 57; the last 8 bytes go to the scalar loop.
        size_t rounds = std::min((n - i) / 16, kRoundsPerSum);
        __m128i lanes = zero;
        for (size_t r = 0; r < rounds; ++r, i += 16) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            // An equal byte compares to 0xFF, which is -1, so subtracting it adds one to its lane.
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, newline));
        }
        // Sums each half's eight lanes, at most 8 * 255 = 2040, so the low 16-bit word of each
        // half holds the whole sum.
        __m128i sums = _mm_sad_epu8(lanes, zero);
        count += static_cast<size_t>(_mm_extract_epi16(sums, 0)) +
                 static_cast<size_t>(_mm_extract_epi16(sums, 4));
    }
    return count + CountNewlinesScalar(p + i, n - i);
}

// The target attribute allows AVX2 instructions in this function alone, so it may run only on a
// processor that has them.
__attribute__((target("avx2"))) size_t CountNewlinesAvx2(const char* p, size_t n)
{
    const __m256i newline = _mm256_set1_epi8('\n');
    const __m256i zero = _mm256_setzero_si256();
    size_t count = 0;
    size_t i = 0;
    while (n - i >= 32) {
        size_t rounds = std::min((n - i) / 32, kRoundsPerSum);
        __m256i lanes = zero;
        for (size_t r = 0; r < rounds; ++r, i += 32) {
            __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
            lanes = _mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(bytes, newline));
        }
        // Gives four sums, one per 64-bit quarter. Of 100 bytes, 96 are counted here and 4 are
        // passed down.
        __m256i sums = _mm256_sad_epu8(lanes, zero);
        count += static_cast<size_t>(_mm256_extract_epi64(sums, 0)) +
                 static_cast<size_t>(_mm256_extract_epi64(sums, 1)) +
                 static_cast<size_t>(_mm256_extract_epi64(sums, 2)) +
                 static_cast<size_t>(_mm256_extract_epi64(sums, 3));
    }
    return count + CountNewlinesSse2(p + i, n - i);
}

#endif

}  // namespace

size_t CountNewlines(const char* p, size_t n) noexcept
{
    // Initialised on the first call, thread-safely, and reused by later ones.
    static const SimdLevel level = BestSimdLevel();
    return CountNewlines(p, n, level);
}

size_t FindNewline(const char* p, size_t n) noexcept
{
    // The C library's memchr is vectorised already.
    const void* newline = std::memchr(p, '\n', n);
    return newline == nullptr ? n : static_cast<size_t>(static_cast<const char*>(newline) - p);
}

size_t CountNewlines(const char* p, size_t n, SimdLevel level) noexcept
{
#if TROVEX_X86_SIMD
    switch (level) {
    case SimdLevel::kScalar:
        return CountNewlinesScalar(p, n);
    case SimdLevel::kSse2:
        return CountNewlinesSse2(p, n);
    case SimdLevel::kAvx2:
        return CountNewlinesAvx2(p, n);
    }
#endif
    (void)level;
    return CountNewlinesScalar(p, n);
}

}  // namespace line_scan

}  // namespace trovex::match
