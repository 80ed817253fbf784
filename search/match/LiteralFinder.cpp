#include "search/match/LiteralFinder.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "search/match/AsciiCase.h"

#if TROVEX_X86_SIMD
#include <immintrin.h>

namespace trovex::match {

#endif

namespace {

using ascii_case::kCaseBit;

// Bytes of source text from the most to the least frequent. The prefilter looks for the
// two needle bytes that come last here, so it stops on as few false candidates as
// possible; bytes missing from the list (control bytes, UTF-8) count as the rarest.
constexpr std::string_view kCommonBytes =
    " etrinsaoclu_d()pm;f,*hTE=gb.SxyvACRINL/"
    "0-ODPkw>\"{}FM1<U#:&BGKVWH2[]\t+qzj'!|3456879XYZQJ\\%?@^~$`";

// Larger means rarer.
int Rarity(unsigned char c, bool ignore_case)
{
    auto rank = [](unsigned char b) {
        size_t at = kCommonBytes.find(static_cast<char>(b));
        return at == std::string_view::npos ? 255 : static_cast<int>(at);
    };
    if (ignore_case && ascii_case::IsLetter(c)) {
        // Both cases are candidates, so the pair is as common as its commoner half.
        int lower = rank(static_cast<unsigned char>(c | kCaseBit));
        int upper = rank(static_cast<unsigned char>(c & ~kCaseBit));
        return lower < upper ? lower : upper;
    }
    return rank(c);
}

}  // namespace

LiteralFinder::LiteralFinder(std::string_view needle, bool ignore_case) noexcept
    : ignore_case_(ignore_case)
{
    if (needle.empty()) {
        return;
    }
    needle_.reset(new (std::nothrow) char[needle.size()]);
    fold_.reset(new (std::nothrow) char[needle.size()]);
    if (!needle_ || !fold_) {
        needle_.reset();
        fold_.reset();
        return;
    }
    for (size_t i = 0; i < needle.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(needle[i]);
        bool fold = ignore_case && ascii_case::IsLetter(c);
        needle_[i] = fold ? ascii_case::ToLower(static_cast<char>(c)) : static_cast<char>(c);
        fold_[i] = static_cast<char>(fold ? kCaseBit : 0);
    }
    size_ = needle.size();
    ChoosePrefilterBytes();

    // A case-sensitive single byte is memchr's job; everything else gets the prefilter.
    find_ = ignore_case_ || size_ > 1 ? KernelOf(BestSimdLevel()) : &LiteralFinder::FindScalar;
}

LiteralFinder::~LiteralFinder() = default;

void LiteralFinder::ChoosePrefilterBytes()
{
    auto rarity = [this](size_t i) {
        return Rarity(static_cast<unsigned char>(needle_[i]), ignore_case_);
    };
    pos1_ = 0;
    for (size_t i = 1; i < size_; ++i) {
        if (rarity(i) > rarity(pos1_)) {
            pos1_ = i;
        }
    }
    // The second byte should differ from the first, or the two compares test the same
    // thing; a needle of one repeated byte still gains from testing two offsets.
    auto preference = [&](size_t i) { return std::pair(needle_[i] != needle_[pos1_], rarity(i)); };
    pos2_ = pos1_;
    for (size_t i = 0; i < size_; ++i) {
        if (i != pos1_ && (pos2_ == pos1_ || preference(i) > preference(pos2_))) {
            pos2_ = i;
        }
    }
}

LiteralFinder::FindFn LiteralFinder::KernelOf(SimdLevel level)
{
    switch (level) {
    case SimdLevel::kScalar:
        return &LiteralFinder::FindScalar;
    case SimdLevel::kSse2:
        return &LiteralFinder::FindSse2;
    case SimdLevel::kAvx2:
        return &LiteralFinder::FindAvx2;
    }
    return &LiteralFinder::FindScalar;
}

size_t LiteralFinder::find(const char* p, size_t n) const noexcept
{
    if (size_ == 0 || n < size_) {
        return npos;
    }
    return find_(*this, p, n);
}

size_t LiteralFinder::find(const char* p, size_t n, SimdLevel level) const noexcept
{
    if (size_ == 0 || n < size_) {
        return npos;
    }
    return KernelOf(level)(*this, p, n);
}

template <bool kVector>
bool LiteralFinder::MatchesAt(const char* p) const
{
    if (!ignore_case_) {
        return std::memcmp(p, needle_.get(), size_) == 0;
    }
    size_t i = 0;
#if TROVEX_X86_SIMD
    for (; kVector && i + 16 <= size_; i += 16) {
        __m128i hay = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128i fold = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fold_.get() + i));
        __m128i want = _mm_loadu_si128(reinterpret_cast<const __m128i*>(needle_.get() + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(hay, fold), want)) != 0xFFFF) {
            return false;
        }
    }
#endif
    for (; i < size_; ++i) {
        if (static_cast<char>(p[i] | fold_[i]) != needle_[i]) {
            return false;
        }
    }
    return true;
}

size_t LiteralFinder::FindScalar(const LiteralFinder& m, const char* p, size_t n)
{
    const size_t last = n - m.size_;  // the last offset where the needle fits
    const char want1 = m.needle_[m.pos1_];
    const char want2 = m.needle_[m.pos2_];
    if (!m.ignore_case_) {
        const char* s1 = p + m.pos1_;
        for (size_t k = 0; k <= last; ++k) {
            const void* hit = std::memchr(s1 + k, want1, last - k + 1);
            if (hit == nullptr) {
                return npos;
            }
            k = static_cast<size_t>(static_cast<const char*>(hit) - s1);
            if (p[k + m.pos2_] == want2 && m.MatchesAt<false>(p + k)) {
                return k;
            }
        }
        return npos;
    }
    const char fold1 = m.fold_[m.pos1_];
    const char fold2 = m.fold_[m.pos2_];
    for (size_t k = 0; k <= last; ++k) {
        if (static_cast<char>(p[k + m.pos1_] | fold1) == want1 &&
            static_cast<char>(p[k + m.pos2_] | fold2) == want2 && m.MatchesAt<false>(p + k)) {
            return k;
        }
    }
    return npos;
}

#if TROVEX_X86_SIMD

size_t LiteralFinder::FindSse2(const LiteralFinder& m, const char* p, size_t n)
{
    constexpr size_t kLanes = 16;
    const size_t last = n - m.size_;
    if (last + 1 < kLanes) {
        return FindScalar(m, p, n);
    }
    const __m128i want1 = _mm_set1_epi8(m.needle_[m.pos1_]);
    const __m128i want2 = _mm_set1_epi8(m.needle_[m.pos2_]);
    const __m128i fold1 = _mm_set1_epi8(m.fold_[m.pos1_]);
    const __m128i fold2 = _mm_set1_epi8(m.fold_[m.pos2_]);
    const char* s1 = p + m.pos1_;
    const char* s2 = p + m.pos2_;

    // Tests the starts k .. k + 15 whose bits are set in lanes; the loads end at most at
    // p + last + size_ = p + n.
    auto test = [&](size_t k, uint32_t lanes) -> size_t {
        __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s1 + k)), fold1);
        __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s2 + k)), fold2);
        uint32_t mask = static_cast<uint32_t>(_mm_movemask_epi8(
                            _mm_and_si128(_mm_cmpeq_epi8(a, want1), _mm_cmpeq_epi8(b, want2)))) &
                        lanes;
        while (mask != 0) {
            size_t at = k + static_cast<size_t>(__builtin_ctz(mask));
            if (m.MatchesAt<true>(p + at)) {
                return at;
            }
            mask &= mask - 1;
        }
        return npos;
    };

    size_t k = 0;
    for (; k + kLanes <= last + 1; k += kLanes) {
        size_t at = test(k, 0xFFFFu);
        if (at != npos) {
            return at;
        }
    }
    if (k <= last) {
        // The remaining starts go into one final vector that overlaps the previous one;
        // the starts already tested are masked off.
        size_t back = last + 1 - kLanes;
        return test(back, (0xFFFFu << (k - back)) & 0xFFFFu);
    }
    return npos;
}

template <bool kFold>
__attribute__((target("avx2"))) size_t LiteralFinder::FindAvx2Folded(const LiteralFinder& m,
                                                                     const char* p, size_t n)
{
    constexpr size_t kLanes = 32;
    const size_t last = n - m.size_;
    if (last + 1 < kLanes) {
        return FindSse2(m, p, n);
    }
    const __m256i want1 = _mm256_set1_epi8(m.needle_[m.pos1_]);
    const __m256i want2 = _mm256_set1_epi8(m.needle_[m.pos2_]);
    const __m256i fold1 = _mm256_set1_epi8(m.fold_[m.pos1_]);
    const __m256i fold2 = _mm256_set1_epi8(m.fold_[m.pos2_]);
    const char* s1 = p + m.pos1_;
    const char* s2 = p + m.pos2_;

    // The starts k .. k + 31 whose two prefilter bytes match, one bit each.
    auto candidates = [&](size_t k) __attribute__((target("avx2")))->uint32_t
    {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s1 + k));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s2 + k));
        if constexpr (kFold) {
            a = _mm256_or_si256(a, fold1);
            b = _mm256_or_si256(b, fold2);
        }
        return static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(a, want1), _mm256_cmpeq_epi8(b, want2))));
    };
    // The first of the starts k + bit that holds the needle.
    auto verify = [&](size_t k, uint64_t mask) -> size_t {
        while (mask != 0) {
            size_t at = k + static_cast<size_t>(__builtin_ctzll(mask));
            if (m.MatchesAt<true>(p + at)) {
                return at;
            }
            mask &= mask - 1;
        }
        return npos;
    };

    // Two vectors a step, tested together: candidates are rare, and one branch per 64 bytes
    // keeps the loop at the speed of its loads.
    size_t k = 0;
    for (; k + 2 * kLanes <= last + 1; k += 2 * kLanes) {
        const uint64_t mask = candidates(k) | (static_cast<uint64_t>(candidates(k + kLanes)) << 32);
        if (mask != 0) {
            size_t at = verify(k, mask);
            if (at != npos) {
                return at;
            }
        }
    }
    for (; k + kLanes <= last + 1; k += kLanes) {
        size_t at = verify(k, candidates(k));
        if (at != npos) {
            return at;
        }
    }
    if (k <= last) {
        size_t back = last + 1 - kLanes;
        return verify(back, candidates(back) & (0xFFFFFFFFu << (k - back)));
    }
    return npos;
}

__attribute__((target("avx2"))) size_t LiteralFinder::FindAvx2(const LiteralFinder& m,
                                                               const char* p, size_t n)
{
    return m.ignore_case_ ? FindAvx2Folded<true>(m, p, n) : FindAvx2Folded<false>(m, p, n);
}

#else

size_t LiteralFinder::FindSse2(const LiteralFinder& m, const char* p, size_t n)
{
    return FindScalar(m, p, n);
}

size_t LiteralFinder::FindAvx2(const LiteralFinder& m, const char* p, size_t n)
{
    return FindScalar(m, p, n);
}

#endif

}  // namespace trovex::match
