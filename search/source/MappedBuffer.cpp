/*
 * Owns one anonymous private mapping and passes it on by move; a null data_ means there is nothing
 * to unmap.
 */
#include "search/source/MappedBuffer.h"

#include <sys/mman.h>

#include <utility>

namespace trovex::source {

MappedBuffer::MappedBuffer(size_t size) noexcept
{
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, not null, so the members stay empty unless it succeeded.
    // A size of 0 fails too.
    if (mapped != MAP_FAILED) {
        data_ = static_cast<char*>(mapped);
        size_ = size;
    }
}

MappedBuffer::~MappedBuffer()
{
    reset();
}

MappedBuffer::MappedBuffer(MappedBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

MappedBuffer& MappedBuffer::operator=(MappedBuffer&& other) noexcept
{
    // Without this test a self-move would unmap the buffer it is meant to keep.
    if (this != &other) {
        reset();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void MappedBuffer::reset() noexcept
{
    if (data_ != nullptr)
        munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace trovex::source
