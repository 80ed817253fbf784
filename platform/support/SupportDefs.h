#pragma once
// Basic types, status codes and small helpers shared by every part of the kit.

#include <cstdint>

using int8 = int8_t;
using uint8 = uint8_t;
using int16 = int16_t;
using uint16 = uint16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;

// Microseconds.
using bigtime_t = int64_t;

// Every kit call that can fail returns a status_t: B_OK, or one of the negative codes below.
using status_t = int32_t;

constexpr status_t B_OK = 0;
constexpr status_t B_ERROR = -1;
constexpr status_t B_NO_MEMORY = -2147483646;
constexpr status_t B_BAD_VALUE = -2147483643;
constexpr status_t B_NO_INIT = -2147483642;
constexpr status_t B_TIMED_OUT = -2147483641;
constexpr status_t B_INTERRUPTED = -2147483640;
constexpr status_t B_BAD_INDEX = -2147483639;
constexpr status_t B_BAD_TYPE = -2147483638;
constexpr status_t B_NAME_NOT_FOUND = -2147483637;
constexpr status_t B_BAD_THREAD_ID = -2147483636;
constexpr status_t B_ENTRY_NOT_FOUND = -2147459069;
constexpr status_t B_NOT_A_DIRECTORY = -2147459065;
constexpr status_t B_PERMISSION_DENIED = -2147483633;
constexpr status_t B_NAME_TOO_LONG = -2147459068;
constexpr status_t B_LAUNCH_FAILED = -2147479547;

// Four-character codes ('halt', 'RREF', ...) are written as multi-character literals; these
// give the compiler no reason to warn about them in our own code.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wmultichar"
#endif
