#pragma once

namespace trovex::match {

// The vector instruction sets the matching core has kernels for. Every scan runs the
// widest level the CPU supports; a caller may name a level instead, so that tests and
// benchmarks reach each kernel on any input whatever the CPU would pick.

#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#define TROVEX_X86_SIMD 1
#else
#define TROVEX_X86_SIMD 0
#endif

// Ordered from the narrowest: a kernel of one level uses no instruction of a wider one.
enum class SimdLevel { kScalar, kSse2, kAvx2 };

// True when this build has kernels of the level and this CPU can run them.
bool SimdLevelSupported(SimdLevel level) noexcept;

// The widest supported level; found once per process.
SimdLevel BestSimdLevel() noexcept;

}  // namespace trovex::match
