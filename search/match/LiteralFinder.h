#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "search/match/SimdLevel.h"

namespace trovex::match {

// Finds a fixed byte string in a byte range, optionally ignoring ASCII case.
//
// Case folding covers the letters A-Z/a-z only; every byte >= 0x80 compares exactly, so
// the matcher needs no notion of an encoding. Candidates are found with a two-byte
// prefilter on the two rarest needle bytes (SSE2, or AVX2 where the CPU has it) and then
// verified in full. The matcher is immutable after construction and may be shared by
// threads.
class LiteralFinder {
  public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    // An empty needle matches nothing. The constructor cannot throw: if the copy of the
    // needle cannot be allocated the matcher matches nothing (valid() is false).
    LiteralFinder(std::string_view needle, bool ignore_case) noexcept;
    ~LiteralFinder();

    LiteralFinder(const LiteralFinder&) = delete;
    LiteralFinder& operator=(const LiteralFinder&) = delete;

    // Offset of the leftmost occurrence in [p, p + n), or npos.
    size_t find(const char* p, size_t n) const noexcept;
    // The same with the kernel of one level, which must be supported
    // (SimdLevelSupported); every level gives the same answer.
    size_t find(const char* p, size_t n, SimdLevel level) const noexcept;

    // Needle length in bytes.
    size_t size() const noexcept { return size_; }
    bool ignore_case() const noexcept { return ignore_case_; }
    // False when the needle is empty or could not be stored.
    bool valid() const noexcept { return size_ > 0; }
    // The needle as stored: with ignore_case, its ASCII letters are lower case.
    std::string_view needle() const noexcept { return {needle_.get(), size_}; }

  private:
    using FindFn = size_t (*)(const LiteralFinder&, const char*, size_t);

    static size_t FindScalar(const LiteralFinder& m, const char* p, size_t n);
    static size_t FindSse2(const LiteralFinder& m, const char* p, size_t n);
    static size_t FindAvx2(const LiteralFinder& m, const char* p, size_t n);
    template <bool kFold>
    static size_t FindAvx2Folded(const LiteralFinder& m, const char* p, size_t n);
    static FindFn KernelOf(SimdLevel level);

    // True when the needle occurs at p (which has at least size_ readable bytes).
    // kVector compares 16 bytes at a time (SSE2).
    template <bool kVector>
    bool MatchesAt(const char* p) const;
    void ChoosePrefilterBytes();

    // needle_[i] | fold_[i] == needle_[i] for every position; fold_[i] is 0x20 for a
    // letter when ignoring case, else 0. So (byte | fold_[i]) == needle_[i] is the
    // folded comparison, and it has no false positives: only 'X' and 'x' OR to 'x'.
    std::unique_ptr<char[]> needle_;
    std::unique_ptr<char[]> fold_;
    size_t size_ = 0;
    bool ignore_case_ = false;

    // The prefilter compares the bytes at these two needle offsets (equal for a
    // one-byte needle).
    size_t pos1_ = 0;
    size_t pos2_ = 0;

    FindFn find_ = nullptr;
};

}  // namespace trovex::match
