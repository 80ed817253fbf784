#pragma once
// The walk's own work on the tree: listing a folder (through the filter stage) into a WalkFolder,
// and opening and scanning a listed file (through the scanner), each through the calling thread's
// own FolderOpener. Who does which task, and when, is the pool's business (SearchPool).
//
// Threads: the search thread and the workers list folders and scan files at once, each on the
// items it has claimed; the walker's own state is the next folder serial (atomic).

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "search/ignore/IgnoreNode.h"
#include "search/match/FileSearcher.h"
#include "search/match/HitSink.h"
#include "search/match/StopToken.h"
#include "search/walk/EntryFilter.h"
#include "search/walk/FolderOpener.h"
#include "search/walk/ListingSource.h"
#include "search/walk/Scanner.h"
#include "search/walk/WalkFolder.h"

namespace trovex::walk {

struct WalkOptions;

class TreeWalker {
  public:
    // `stop` ends a listing early; both it and `options` outlive the walker.
    TreeWalker(const WalkOptions& options, const match::StopToken& stop);

    // From here on folders the source holds are filled from it instead of being read: the start
    // folder is still opened (a search of a folder that is gone fails as ever), its subfolders
    // are opened only when a file in them is. `source` outlives the walker; set before the walk.
    void set_listing_source(const ListingSource* source) { source_ = source; }

    // Each call below opens what it needs through `folders`, the calling thread's, which keeps
    // the descriptor of a folder it lists.

    // Opens and lists the start folder. Null when it cannot be opened or listed.
    std::unique_ptr<WalkFolder> ListStart(FolderOpener& folders);
    // Opens and lists the subfolder that `item` names. The folder says whether it could be
    // opened (and whether that failed for want of the right to read it).
    std::unique_ptr<WalkFolder> ListFolder(const WalkItem& item, FolderOpener& folders);
    // Opens `item`'s file through `folders` and scans it with `searcher` into `sink`, read as
    // text when the walk skips filtered entries, `hook` (may be null) told before every read.
    // With `ranges` only those parts of it are read, if it is still the version they hold.
    FileScan ScanFile(const WalkItem& item, FolderOpener& folders, match::FileSearcher& searcher,
                      match::HitSink& sink, ReadHook* hook, const TextRanges* ranges = nullptr);

  private:
    // An entry as listed, before the filter has seen it.
    struct ListedEntry {
        uint32_t name_offset;  // in the folder's names
        unsigned char type;    // never DT_UNKNOWN
        bool is_folder;        // set once the filter keeps it as a folder
    };

    // Fills `folder` from the open descriptor `fd`; false when it was stopped or failed.
    bool ReadEntries(int fd, WalkFolder* folder);
    // Lists every entry of `fd` into `entries` and `folder`'s names, and notes in `marks` the
    // rule files among them. False when it was stopped or failed.
    bool ListEntries(int fd, WalkFolder* folder, std::vector<ListedEntry>* entries,
                     ignore::IgnoreNode::FolderMarks* marks);
    // The ignore rules of `folder`, open as `fd`, made from its parent's (the start folder's
    // from every rule file that applies to it).
    std::shared_ptr<const ignore::IgnoreNode>
    FolderRules(const WalkFolder& folder, int fd, ignore::IgnoreNode::FolderMarks marks) const;
    // Keeps the entries the filter visits, in their order, and counts those it filtered out.
    void KeepVisited(WalkFolder* folder, std::vector<ListedEntry>* entries) const;
    // Opens `name` relative to `folder` (through its descriptor, or its full path).
    static int OpenIn(FolderOpener& folders, const WalkFolder& folder, const char* name, int flags);

    const WalkOptions& options_;
    const match::StopToken& stop_;
    const EntryFilter filter_;
    const ListingSource* source_ = nullptr;
    std::atomic<uint64_t> next_serial_{1};
};

}  // namespace trovex::walk
