#pragma once
// One search's view of the index: which files the walk meets it may leave unread. A file the
// index does not hold, holds as not covered, or that may have changed (an event named it, events
// were lost, or its identity differs) is scanned; any other is a candidate or is known to hold
// no match.
//
// Threads: made on the search's thread before the walk; immutable after, asked by the search
// thread and the workers at once.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "search/index/TreeIndex.h"
#include "search/index/TreeWatcher.h"
#include "search/index/WalkReplay.h"
#include "search/walk/TextRanges.h"

namespace trovex::index {

class IndexedSearch {
  public:
    enum class Verdict {
        kScan,           // read it as a scan would
        kCandidate,      // it may hold a match: read it
        kNoMatch,        // it holds none: count it searched, read nothing
        kSkippedBinary,  // a scan skips it as binary: count it so, read nothing
    };

    // `start_path` is the search's start folder as its walk spells it. `dirty` may be null;
    // with `check_all` every file's identity is looked at. `tree_unchanged`: the walk would list
    // the tree as the index's record holds it (files named in `dirty` may have changed in place),
    // so the record may stand in for the listings.
    // `check`, when set, is the check of an index read back from the cache, whose folders are
    // known unchanged: its record stands in for the listings too, each file looked at.
    IndexedSearch(std::shared_ptr<const TreeIndex> index, Candidates candidates,
                  std::shared_ptr<const DirtyPaths> dirty, bool check_all, std::string start_path,
                  bool tree_unchanged = false, std::shared_ptr<CacheCheck> check = nullptr);

    // The listings of a walk of the whole tree from the index's record, or null when they must
    // be read: the tree may have changed, or some path would be `longest_row_path` bytes or
    // longer. Made once, before the walk; it lives as long as this view.
    const walk::ListingSource* Replay(size_t longest_row_path);
    // The replay looks at every file's identity: its work is the whole tree's, not the
    // candidates'.
    bool ReplayChecks() const { return !tree_unchanged_ && check_ != nullptr; }

    // The file `full_path`, open as `name` in the folder `folder_fd` (-1: open by full path).
    // `number`, if not null, receives the file's number in the index unless the verdict is
    // kScan.
    Verdict Check(std::string_view full_path, int folder_fd, const char* name,
                  uint32_t* number = nullptr) const;
    // The same for the file numbered `number` in the index, as the replay's items name it;
    // `full_path` is asked for only when `folder_fd` is -1.
    Verdict CheckNumbered(uint32_t number, int folder_fd, const char* name,
                          std::string_view full_path) const;
    // The parts of the candidate file numbered `number` that can hold a match: its candidate
    // blocks, consecutive ones joined, with its identity as the index read it. False, `ranges`
    // left empty, when the file is to be read whole: the index did not narrow the search, the
    // file's text is not its bytes, or each of its blocks is a candidate.
    bool CandidateRanges(uint32_t number, walk::TextRanges* ranges) const;
    const Candidates& candidates() const { return candidates_; }
    const TreeIndex& index() const { return *index_; }

  private:
    bool Unchanged(const IndexedFile& file, std::string_view relative, int folder_fd,
                   const char* name, std::string_view full_path) const;
    Verdict VerdictOn(uint32_t number, const IndexedFile& file) const;

    const std::shared_ptr<const TreeIndex> index_;
    const Candidates candidates_;
    const std::shared_ptr<const DirtyPaths> dirty_;
    const bool check_all_;
    const std::string start_path_;
    const bool tree_unchanged_;
    const std::shared_ptr<CacheCheck> check_;
    std::vector<bool> candidate_file_;
    std::vector<uint32_t> changed_file_;  // the numbers of the files `dirty_` names
    std::unique_ptr<WalkReplay> replay_;
};

}  // namespace trovex::index
