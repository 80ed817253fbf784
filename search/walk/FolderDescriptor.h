#pragma once
// The open descriptor of a listed folder, through which its entries are opened by name. The
// folder owns it: it is closed once the folder's last task is over, and at the latest when the
// folder is freed, whatever ended the search (a cancel leaves tasks that never run).
//
// Threads: Adopt runs before the folder's first task is pushed, on the thread that listed it.
// From then on Get and Close may run on any thread at once; only one Close closes it.

#include <atomic>

namespace trovex::walk {

class FolderDescriptor {
  public:
    FolderDescriptor() = default;
    ~FolderDescriptor() { Close(); }
    FolderDescriptor(const FolderDescriptor&) = delete;
    FolderDescriptor& operator=(const FolderDescriptor&) = delete;

    // Takes `fd` over; an open one held before is closed first.
    void Adopt(int fd);
    // The descriptor, or -1 when none is held.
    int Get() const { return fd_.load(std::memory_order_acquire); }
    // Closes it. True when this call closed it, false when none was held.
    bool Close();

  private:
    std::atomic<int> fd_{-1};
};

}  // namespace trovex::walk
