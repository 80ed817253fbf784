#pragma once
// A file mapped read-only into memory, its pages read in at once: how the index's cache is read
// back, so that its largest part (the posting lists) is used where it lies instead of being
// copied into the heap.
//
// Threads: immutable once made; shared (shared_ptr<const MappedFile>) by the index that points
// into it and read by every search at once.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace trovex::index {

class MappedFile {
  public:
    // Null when the file cannot be opened or mapped (an empty file maps to nothing: null too).
    static std::unique_ptr<MappedFile> Open(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view bytes() const { return {data_, size_}; }

  private:
    MappedFile(const char* data, size_t size) : data_(data), size_(size) {}

    const char* const data_;
    const size_t size_;
};

}  // namespace trovex::index
