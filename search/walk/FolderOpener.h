#pragma once
// The descriptors of listed folders that one thread opens files through. A descriptor is only
// ever used on the thread that opened it: a worker may hold a descriptor table of its own (see
// ThreadFiles.h), where a number another thread opened means nothing or another file. Each
// thread therefore opens the folders it needs itself, relative to the nearest one it holds
// (else by the folder's full path), and keeps the last few it used; a folder is known by its
// serial, never by its address, which a freed folder's successor may reuse.
//
// Threads: one FolderOpener per thread, used by that thread alone.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace trovex::walk {

struct WalkFolder;

class FolderOpener {
  public:
    // Keeps at most `capacity` folders open (at least one).
    explicit FolderOpener(int capacity);
    ~FolderOpener();  // closes every descriptor it holds
    FolderOpener(const FolderOpener&) = delete;
    FolderOpener& operator=(const FolderOpener&) = delete;

    // A descriptor of `folder` valid on this thread, opened now if none is held, or -1 when it
    // cannot be opened (errno says why). It stays the opener's: valid until the next call. One it
    // opens itself is an O_PATH descriptor, a base for openat and fstatat that cannot be listed;
    // one handed over by Keep is returned as it was handed over.
    int Descriptor(const WalkFolder& folder);
    // Takes over `fd`, the descriptor `folder` was just listed through on this thread.
    void Keep(const WalkFolder& folder, int fd);
    // Closes every descriptor it holds.
    void CloseAll();

  private:
    struct Slot {
        uint64_t serial = 0;
        int fd = -1;
        uint64_t last_use = 0;
    };
    Slot* Find(uint64_t serial);
    // Opens `folder` relative to the nearest folder above it that a slot holds, else by path.
    int Open(const WalkFolder& folder);
    // Stores `fd` in a free slot, or in place of the one used longest ago.
    void Store(uint64_t serial, int fd);

    std::vector<Slot> slots_;
    uint64_t clock_ = 0;
};

}  // namespace trovex::walk
