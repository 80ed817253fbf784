#pragma once
// The part of the tree that a parallel search has listed but not yet handed on: one WalkFolder per
// listed folder, holding its entries to visit (files to scan, folders to descend into) in the
// order the folder gives them. Workers fill it ahead of the search thread, which walks it depth
// first and frees each folder once it has handed on all of it.
//
// Threads: an item's task is run by exactly one thread, the one that moved its state from
// kPending (a worker, or the search thread itself when it reaches the item first). That thread
// writes the item's results and then stores kDone (release); the search thread reads them after
// loading kDone (acquire). Fields marked "pool lock" are guarded by the pool lock (PoolSync).

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/ignore/IgnoreNode.h"
#include "search/walk/FileHits.h"
#include "search/walk/PackedHits.h"

namespace trovex::walk {

struct WalkFolder;

// A walk item's states, and who may change each (every change of `state` is one atomic step):
//
// | What          | Change               | Who               | When                             |
// |---------------|----------------------|-------------------|----------------------------------|
// | state         | kPending -> kRunning | a worker          | popped from the task stack (pool |
// |               |                      |                   | lock, CAS)                       |
// |               | kRunning -> kPending | that worker       | GiveBack: the unstarted rest of  |
// |               |                      |                   | its batch, before a wait for room|
// |               | kPending -> kClaimed | the search thread | SearchPool::Claim (CAS)          |
// |               | kRunning or kClaimed | the thread that   | PoolSync::Publish (release), once|
// |               | -> kDone             | runs it           | the results below are written    |
// | found, read,  | written              | the thread that   | before kDone; the search thread  |
// | unreadable,   |                      | runs it           | reads them after it              |
// | skipped       |                      |                   |                                  |
// | live          | false -> true        | the search thread | GoLive (pool lock): its turn came|
// |               |                      |                   | while it is still scanned        |
// | held_for_room | set, then cleared    | its worker        | around a wait for room under the |
// |               |                      |                   | cap (pool lock)                  |
// | hits          | appended to          | its worker        | while live (pool lock), or at its|
// |               |                      |                   | end before kDone                 |
// |               | taken                | the search thread | TakeLiveHits (pool lock), or     |
// |               |                      |                   | after kDone                      |
// | packed        | written              | its worker        | before kDone, when not live      |
// |               | taken                | the search thread | after kDone                      |
// | folder        | written              | the thread that   | before kDone; the search thread  |
// |               |                      | lists it          | takes it over after, and Retire  |
// |               |                      |                   | frees it once it is walked       |
enum class TaskState : uint8_t {
    kPending,  // not started; in the task stack
    kRunning,  // taken by a worker
    kClaimed,  // taken by the search thread
    kDone,     // results complete
};

struct WalkItem {
    WalkFolder* parent = nullptr;  // not owned; outlives the item
    uint32_t name_offset = 0;      // of the NUL-terminated name in parent->names
    bool is_folder = false;
    unsigned char type = 0;  // the entry's kind as listed (DT_REG, DT_LNK, DT_UNKNOWN, DT_DIR)
    std::atomic<TaskState> state{TaskState::kPending};
    // Set when a stored listing (ListingSource) made the item: its number there for a folder,
    // the file's number in the record for a file. Written with the listing, read-only after.
    static constexpr uint32_t kNotStored = UINT32_MAX;
    // A file of a stored listing that its store holds no number for: it is to be read as a
    // scan would, with no need to look it up.
    static constexpr uint32_t kStoredWithout = UINT32_MAX - 1;
    uint32_t stored = kNotStored;

    // A file: written by the thread running the task; `found` and `hits` may be read once kDone.
    // While `live` is set (by the search thread, under the pool lock), new hits are moved into
    // `hits` under the pool lock so the search thread can show them as they come.
    std::atomic<bool> live{false};
    bool found = false;
    bool read = false;        // the file was opened and read to its end (or to a stop)
    bool unreadable = false;  // it could not be opened, or its reading failed (its hits stay)
    bool skipped = false;     // read as text, it held a NUL in its first block (not counted read)
    // Pool lock: its worker waits in the middle of the file for room under the cap.
    bool held_for_room = false;
    std::unique_ptr<FileHits> hits;
    // A file's hits once its scan is over, when they were not handed over live: written by its
    // worker before kDone.
    PackedHits packed;

    // A folder: its listing, written by the thread running the task. The search thread takes it
    // over once it has walked it.
    std::unique_ptr<WalkFolder> folder;
};

struct WalkFolder {
    WalkFolder* parent = nullptr;    // not owned; null for the start folder
    const WalkItem* item = nullptr;  // this folder's entry in its parent; null for the start folder
    std::string start_path;          // the start folder only: its full path

    // Unique among the folders of one walk, however often a freed folder's memory is reused: the
    // threads' FolderOpeners know the folders they hold a descriptor of by it.
    uint64_t serial = 0;
    bool opened = false;      // the folder could be opened and listed
    bool unreadable = false;  // it could not be opened
    // Written by the thread that lists the folder, before its item's kDone (the start folder's
    // before the walk begins), and read-only after: its subfolders' listings and the delivery
    // read them. `ignore` is the folder's ignore rules when the job skips filtered entries (null
    // otherwise, or when memory ran out); `skipped` counts the entries the filter left out.
    std::shared_ptr<const ignore::IgnoreNode> ignore;
    int64_t skipped = 0;
    // Filled from a stored listing only: entries it left out of `items` because their outcome
    // is known, counted when the folder is delivered as their own rows would have been (settled
    // skipped entries are in `skipped`).
    int64_t settled_searched = 0;
    int64_t settled_unreadable = 0;
    // Read from the folder itself: the hash of its whole listing (FolderListing.h).
    uint64_t listing_hash = 0;

    std::string names;  // the entries' names, each NUL-terminated
    std::unique_ptr<WalkItem[]> items;
    size_t count = 0;

    // Pool lock: how many of this folder's items are still in the task stack, and whether the
    // search thread has finished with the folder (the worker that pops its last item frees it).
    int in_stack = 0;
    bool orphan = false;

    const char* NameOf(const WalkItem& item) const { return names.data() + item.name_offset; }
    // What the listing holds in memory, as counted against the look-ahead cap.
    size_t Bytes() const
    {
        return sizeof(WalkFolder) + names.capacity() + count * sizeof(WalkItem);
    }
};

// The full path of `folder`, built from the names up to the start folder.
std::string folder_path(const WalkFolder& folder);
// `directory` and `name` joined with one slash ("/" stays "/name").
void append_component(std::string* directory, const char* name);

}  // namespace trovex::walk
