#pragma once

#include <string_view>

#include "search/source/ByteSource.h"

namespace trovex::source {

// Serves bytes that are already in memory. The bytes must outlive the source.
class MemorySource : public ByteSource {
  public:
    // A max_chunk of 0 serves as much as each Read asks for; a small one makes every Read
    // short, as a pipe would, so that the reader meets its data in pieces.
    explicit MemorySource(std::string_view data, size_t max_chunk = 0)
        : data_(data), max_chunk_(max_chunk)
    {
    }

    ssize_t Read(char* buf, size_t cap) override;

  private:
    std::string_view data_;  // what is left to serve
    size_t max_chunk_;
};

}  // namespace trovex::source
