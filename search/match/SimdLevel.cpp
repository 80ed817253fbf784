/*
 * Combines what the build targets with what the CPU reports, and picks the widest usable level
 * from that.
 */
#include "search/match/SimdLevel.h"

namespace trovex::match {

bool SimdLevelSupported(SimdLevel level) noexcept
{
    switch (level) {
    case SimdLevel::kScalar:
        return true;
    case SimdLevel::kSse2:
        // No CPU query needed: the macro is 1 only where the target already includes SSE2.
        return TROVEX_X86_SIMD != 0;
    case SimdLevel::kAvx2:
#if TROVEX_X86_SIMD
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    }
    return false;
}

SimdLevel BestSimdLevel() noexcept
{
    // Tested widest first; initialisation of a static local is thread-safe, so concurrent first
    // calls are fine.
    static const SimdLevel best = SimdLevelSupported(SimdLevel::kAvx2)   ? SimdLevel::kAvx2
                                  : SimdLevelSupported(SimdLevel::kSse2) ? SimdLevel::kSse2
                                                                         : SimdLevel::kScalar;
    return best;
}

}  // namespace trovex::match
