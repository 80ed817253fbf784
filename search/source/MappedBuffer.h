#pragma once

#include <cstddef>

namespace trovex::source {

// A searcher's read buffer, mapped from the system rather than taken from the heap: a thread's
// heap keeps the pages of a block this large once it is freed, the system gets them back at once.
// Page-aligned. Owned by one searcher, used by its thread alone.
class MappedBuffer {
  public:
    MappedBuffer() = default;
    // Maps `size` bytes; empty when the system refuses them.
    explicit MappedBuffer(size_t size) noexcept;
    ~MappedBuffer();
    MappedBuffer(MappedBuffer&& other) noexcept;
    MappedBuffer& operator=(MappedBuffer&& other) noexcept;
    MappedBuffer(const MappedBuffer&) = delete;
    MappedBuffer& operator=(const MappedBuffer&) = delete;

    char* get() const { return data_; }
    explicit operator bool() const { return data_ != nullptr; }
    // Gives the pages back; the buffer is empty afterwards.
    void reset() noexcept;

  private:
    char* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace trovex::source
