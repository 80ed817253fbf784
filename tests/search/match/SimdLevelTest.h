#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "search/match/SimdLevel.h"

// Base of the suites that run the same cases through the kernels of every level. A level
// the machine cannot run is skipped, so that the log shows what was not covered.
class SimdLevelTest : public ::testing::TestWithParam<trovex::match::SimdLevel> {
  protected:
    void SetUp() override
    {
        if (!trovex::match::SimdLevelSupported(GetParam())) {
            GTEST_SKIP() << "this machine has no kernels of this level";
        }
    }
    trovex::match::SimdLevel level() const { return GetParam(); }
};

inline const char* SimdLevelName(trovex::match::SimdLevel level)
{
    switch (level) {
    case trovex::match::SimdLevel::kScalar:
        return "Scalar";
    case trovex::match::SimdLevel::kSse2:
        return "Sse2";
    case trovex::match::SimdLevel::kAvx2:
        return "Avx2";
    }
    return "Unknown";
}

// Names the level in test names and failure messages.
inline std::string SimdLevelName(const ::testing::TestParamInfo<trovex::match::SimdLevel>& info)
{
    return SimdLevelName(info.param);
}
inline void PrintTo(trovex::match::SimdLevel level, std::ostream* out)
{
    *out << SimdLevelName(level);
}

// INSTANTIATE_SIMD_LEVELS(Suite) runs every TEST_P of Suite once per level.
#define INSTANTIATE_SIMD_LEVELS(suite)                                                             \
    INSTANTIATE_TEST_SUITE_P(Levels, suite,                                                        \
                             ::testing::Values(trovex::match::SimdLevel::kScalar,                  \
                                               trovex::match::SimdLevel::kSse2,                    \
                                               trovex::match::SimdLevel::kAvx2),                   \
                             [](const auto& info) { return SimdLevelName(info); })
