#include "search/match/LineScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "tests/search/match/SimdLevelTest.h"

using namespace trovex::match;

namespace {

size_t Count(const std::string& s)
{
    return static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
}

// Each case runs through the scalar, SSE2 and AVX2 kernels alike: on a machine with AVX2
// the SSE2 kernel otherwise only ever sees the short tails the AVX2 one leaves.
class LineScanTest : public SimdLevelTest {};
INSTANTIATE_SIMD_LEVELS(LineScanTest);

// Runs of newlines long enough to fill every per-lane counter to its limit (255 rounds
// of 16 or 32 bytes), and random mixes at every alignment.
TEST_P(LineScanTest, CountsEveryNewline)
{
    for (size_t size : {0u, 1u, 15u, 16u, 33u, 4080u, 4096u, 8160u, 8192u, 20000u}) {
        const std::string all(size, '\n');
        EXPECT_EQ(line_scan::CountNewlines(all.data(), all.size(), level()), size);
    }
    std::mt19937 rng(3);
    for (int round = 0; round < 300; ++round) {
        std::string s(rng() % 3000, 'x');
        for (char& c : s) {
            c = rng() % 3 == 0 ? '\n' : 'x';
        }
        const size_t skip = rng() % 40;
        const std::string part = s.substr(std::min(skip, s.size()));
        ASSERT_EQ(line_scan::CountNewlines(part.data(), part.size(), level()), Count(part));
    }
}

// A NUL is a byte of its line like any other: only a newline ends it.
TEST(FindNewlineTest, StopsAtTheFirstNewlineOnly)
{
    struct Case {
        std::string text;
        size_t expected;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"ab\ncd", 2},
        {std::string("ab\0c\n", 5), 4},
        {std::string(40, 'x') + "\r\n", 41},
        {std::string(17, 'x') + std::string(1, '\0'), 18},
        {std::string(100, 'x'), 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(line_scan::FindNewline(c.text.data(), c.text.size()), c.expected)
            << c.text.size() << " bytes";
    }
}

}  // namespace
