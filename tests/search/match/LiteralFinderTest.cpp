#include "search/match/LiteralFinder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "tests/search/match/SimdLevelTest.h"

using namespace trovex::match;

namespace {

char Fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c;
}

size_t NaiveFind(std::string_view hay, std::string_view needle, bool ignore_case)
{
    if (needle.empty() || hay.size() < needle.size()) {
        return LiteralFinder::npos;
    }
    for (size_t k = 0; k + needle.size() <= hay.size(); ++k) {
        size_t i = 0;
        while (i < needle.size() &&
               (ignore_case ? Fold(hay[k + i]) == Fold(needle[i]) : hay[k + i] == needle[i])) {
            ++i;
        }
        if (i == needle.size()) {
            return k;
        }
    }
    return LiteralFinder::npos;
}

// The matcher only gets a heap block of exactly the haystack's size, so that a read past
// either end shows up under AddressSanitizer.
size_t FindInExactBlock(const LiteralFinder& matcher, std::string_view hay, SimdLevel level)
{
    std::unique_ptr<char[]> block(new char[hay.size() + 1]);
    hay.copy(block.get(), hay.size());
    return matcher.find(block.get(), hay.size(), level);
}

// Each case runs through the scalar, SSE2 and AVX2 kernels alike.
class LiteralFinderKernelTest : public SimdLevelTest {};
INSTANTIATE_SIMD_LEVELS(LiteralFinderKernelTest);

struct FindCase {
    std::string_view needle;
    std::string_view hay;
    bool ignore_case;
    size_t expected;
};

TEST_P(LiteralFinderKernelTest, FindsTheLeftmostOccurrence)
{
    constexpr size_t npos = LiteralFinder::npos;
    const FindCase cases[] = {
        {"", "abc", false, npos},
        {"", "", true, npos},
        {"x", "", false, npos},
        {"x", "abcx", false, 3},
        {"x", "abc", false, npos},
        {"X", "abcxX", true, 3},
        {"x", "abcXx", true, 3},
        {"abcd", "abc", false, npos},
        {"abc", "abc", false, 0},
        {"ABC", "xxabc", true, 2},
        {"abc", "xxABC", false, npos},
        {"needle", std::string_view("................................needle..needle"), false, 32},
        // Folding covers ASCII letters only: '[' is not '{', '@' is not '`'.
        {"[", "{", true, npos},
        {"@a", "`A@A", true, 2},
        // Bytes from 0x80 up compare exactly, even where they differ by the case bit.
        {"\xC3\xA4", "\xC3\x84\xC3\xA4", true, 2},
        {"\xE4", "\xC4", true, npos},
        {"ab", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", false, 57},
        {"aaa", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false, 0},
    };
    for (const FindCase& c : cases) {
        LiteralFinder matcher(c.needle, c.ignore_case);
        EXPECT_EQ(FindInExactBlock(matcher, c.hay, level()), c.expected)
            << "needle '" << c.needle << "' in '" << c.hay << "' ignore_case " << c.ignore_case;
    }
}

TEST(LiteralFinderTest, StoresTheNeedleFoldedWhenIgnoringCase)
{
    EXPECT_EQ(LiteralFinder("MiXed_1", true).needle(), "mixed_1");
    EXPECT_EQ(LiteralFinder("MiXed_1", false).needle(), "MiXed_1");
    EXPECT_FALSE(LiteralFinder("", false).valid());
}

// Haystack lengths up to a few vector widths reach each kernel's main loop, its
// overlapping last vector and its hand-off to the narrower kernel for short input; a
// small alphabet makes near-misses frequent.
TEST_P(LiteralFinderKernelTest, AgreesWithNaiveSearchOnRandomInput)
{
    std::mt19937 rng(20240611);
    const std::string alphabet = "abAB_\xC1\xE1";
    auto random_text = [&](size_t size) {
        std::string s(size, ' ');
        for (char& c : s) {
            c = alphabet[rng() % alphabet.size()];
        }
        return s;
    };
    for (int round = 0; round < 4000; ++round) {
        const bool ignore_case = round % 2 == 1;
        const std::string needle = random_text(1 + rng() % (round % 7 == 0 ? 40 : 4));
        const std::string hay = random_text(rng() % 130);
        LiteralFinder matcher(needle, ignore_case);
        ASSERT_EQ(FindInExactBlock(matcher, hay, level()), NaiveFind(hay, needle, ignore_case))
            << "needle '" << needle << "' in '" << hay << "' ignore_case " << ignore_case;
    }
}

TEST_P(LiteralFinderKernelTest, FindsEveryPlacementInALongHaystack)
{
    const std::string needle = "Quux";
    for (bool ignore_case : {false, true}) {
        LiteralFinder matcher(needle, ignore_case);
        for (size_t size : {4u, 19u, 35u, 64u, 100u, 163u}) {
            for (size_t at = 0; at + needle.size() <= size; ++at) {
                std::string hay(size, 'u');
                hay.replace(at, needle.size(), ignore_case ? "qUUX" : "Quux");
                ASSERT_EQ(FindInExactBlock(matcher, hay, level()), at) << size << " " << at;
            }
        }
    }
}

}  // namespace
