#pragma once
// Whether this build runs under the leak checker (the AddressSanitizer build). Code that keeps
// references to allocations in memory mapped straight from the system declares that memory
// to the checker, which looks only at the allocator's blocks, stacks and globals.

#if defined(__SANITIZE_ADDRESS__)
#define TROVEX_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define TROVEX_LEAK_CHECKED 1
#endif
#endif

#if defined(TROVEX_LEAK_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif
