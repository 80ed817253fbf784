/*
 * Repeats read(2) while signals interrupt it, and passes on every other result.
 */
#include "search/FdSource.h"

#include <unistd.h>

#include <cerrno>

ssize_t FdSource::Read(char* buf, size_t cap) {
    for (;;) {
        ssize_t n = ::read(fd_, buf, cap);
        if (n >= 0 || errno != EINTR) {
            return n;
        }
    }
}
