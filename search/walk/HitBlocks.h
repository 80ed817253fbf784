#pragma once
// Memory for the hits a parallel search holds ahead of its search thread: blocks mapped from the
// system, each filled front to back by one thread with the hits of the files it scans one after
// another, and given up once every file in it has been handed on. Spare blocks are kept for reuse
// while there are few, and unmapped beyond that and with the store: what the look-ahead held
// leaves the process as it drains, where a worker's own heap would keep it to the end.
//
// Threads: Take, Release and the Packer's calls may run on any thread; a Packer is used by one
// thread at a time. The store outlives every block taken from it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>

namespace trovex::walk {

struct FileHits;
struct PackedHits;

class HitBlocks {
  public:
    // What a block holds of the files in it, and its own bookkeeping at its front.
    struct Block {
        HitBlocks* store;
        size_t size;             // bytes mapped, this header included
        size_t used;             // bytes filled, this header included; its filler only
        std::atomic<int> users;  // files with hits in it, and its filler while it fills it
        Block* next_spare;       // store lock; while the block is spare
    };

    // Copies the hits of one file after another into blocks of the store; holds the block it
    // fills until the next one or its own end.
    class Packer {
      public:
        explicit Packer(HitBlocks& store) : store_(store) {}
        ~Packer();
        Packer(const Packer&) = delete;
        Packer& operator=(const Packer&) = delete;

        // The hits of `hits`, packed; empty when there are none or no block could be mapped.
        PackedHits Pack(const FileHits& hits);

      private:
        HitBlocks& store_;
        Block* block_ = nullptr;  // the block being filled; one of its users
    };

    // The size of a block; a file whose hits need more gets a block of its own.
    static constexpr size_t kBlockSize = 64 * 1024;
    // Most spare blocks kept for reuse.
    static constexpr size_t kMaxSpare = 16;

    // Runs its argument, which frees what it owns, later or at once; a search's end should not
    // wait for unmapping many spare blocks one by one (some milliseconds), so the program hands
    // them to a thread that frees in the background. Must not throw.
    using FreeLater = std::function<void(std::function<void()>)>;

    // Without `free_later` the spare blocks are unmapped at once with the store.
    explicit HitBlocks(FreeLater free_later = {}) : free_later_(std::move(free_later)) {}
    // Every block must have been released. Beyond the few spare blocks it unmaps itself, the
    // spare ones are unmapped through `free_later`.
    ~HitBlocks();
    HitBlocks(const HitBlocks&) = delete;
    HitBlocks& operator=(const HitBlocks&) = delete;

    // A block with room for `bytes` after its header, with one user; null when none could be
    // mapped.
    Block* Take(size_t bytes);
    // Drops one user of `block`; the last one gives the block back.
    static void Release(Block* block);
    // From now on every block given back is kept until the store goes: the search is over and
    // its tree is being freed.
    void KeepAll();

    // Bytes mapped in blocks at the moment, spare ones included.
    size_t MappedBytes() const { return mapped_.load(std::memory_order_relaxed); }

  private:
    void GiveBack(Block* block);

    const FreeLater free_later_;
    std::mutex lock_;
    Block* spare_ = nullptr;  // lock_
    size_t spare_count_ = 0;  // lock_
    bool keep_all_ = false;   // lock_
    std::atomic<size_t> mapped_{0};
};

}  // namespace trovex::walk
