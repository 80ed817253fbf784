#pragma once

#include "search/ByteSource.h"

// Reads an open file descriptor from its current offset. The descriptor stays the
// caller's: FdSource neither closes it nor changes its flags.
class FdSource : public ByteSource {
  public:
    explicit FdSource(int fd) : fd_(fd) {}

    // Retries reads interrupted by a signal, so -1 always means a real error (errno says
    // which).
    ssize_t Read(char* buf, size_t cap) override;

  private:
    int fd_;
};
