#pragma once
// The search thread's side of a parallel search: walks the listed tree depth first, each folder in
// the order it gave its entries, and hands every file on to the report in that order, exactly as
// a one-thread walk would. A file whose scan is over when its turn comes gets a row only if it has
// hits; a file still being searched then shows its row while it is searched and loses it again
// without a hit. What no worker has started yet the search thread runs itself.
//
// Search thread only.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "search/match/FileSearcher.h"
#include "search/run/SearchCounters.h"
#include "search/run/SearchJob.h"
#include "search/run/SearchPool.h"
#include "search/walk/WalkFolder.h"

namespace trovex::run {

class SearchReport;

class OrderedDelivery {
  public:
    // Reports to `job`'s report and counts in its counters: which folder the rows have reached,
    // the files they have passed, the hit rows and the files with hits.
    OrderedDelivery(SearchPool& pool, const SearchJob& job);

    // Walks `start` to its end, or until the search is stopped or the report fills up. True when
    // the report filled up.
    bool Run(walk::WalkFolder* start);

  private:
    class ClaimedHits;
    // A folder the walk is in: its next entry to hand on.
    struct Frame {
        walk::WalkFolder* folder;
        size_t next;
        size_t path_length;  // of path_ before this folder's name was added
    };

    // The walk is through the innermost folder: it may go, and path_ is its parent's again.
    void LeaveFolder(std::vector<Frame>* frames);
    // Enters the listed folder `name` of the folder being walked, or passes it when it could not
    // be opened (counted as unreadable when it could not be read).
    void EnterFolder(walk::WalkItem& item, const char* name, std::vector<Frame>* frames);

    // Hands on the file `name` of the folder being walked, and counts it.
    void HandOnFile(walk::WalkItem& item, const char* name);
    // Hands on one file, waiting for its scan or running it here.
    void DeliverFile(walk::WalkItem& item);
    // The file's scan is over: its row and hits, if it has any.
    void DeliverFinished(walk::WalkItem& item);
    // Shows a file that a worker is still scanning, and its hits as they come.
    void DeliverLive(walk::WalkItem& item);
    // Scans a file no one has started, here; its row shows once the scan takes long (or at once,
    // with `begun_live`, when it already shows).
    void ScanHere(walk::WalkItem& item, bool begun_live = false);
    // Waits until a folder's listing is there (listing it here if no one has started). False
    // when the search stopped meanwhile.
    bool AwaitListing(walk::WalkItem& item);
    // While the file in turn is still being scanned, scans files further on in its folder that no
    // one has started, from the folder's end backwards, where the workers (coming from its front)
    // arrive last.
    void HelpWhileWaiting(const walk::WalkItem& item);
    // Lets a file go unreported (its path is too long to show).
    void Skip(walk::WalkItem& item);
    // Waits until `item` is done, at most until `deadline`. True when done.
    bool AwaitDone(const walk::WalkItem& item, std::chrono::steady_clock::time_point deadline);

    // Counts a file handed on as searched, skipped (binary) or unreadable: the counts follow the
    // rows, not the workers ahead of them.
    void CountFile(const walk::WalkItem& item);
    // Counts the entries the filter left out of a folder the walk enters, and those a stored
    // listing settled without making them items.
    void CountSettled(const walk::WalkFolder& folder);
    bool Begin(bool live);
    // A hit of the file begun last was found: its row stays, whether or not the hit's fits.
    void HitFound() { live_row_unsettled_ = false; }
    void ReportHits(const walk::FileHits& hits);
    void ReportHits(const walk::PackedHits& hits);
    // One hit row of the file begun last.
    void Add(int64_t line_number, std::string_view text, size_t mark_offset, size_t mark_length);
    // Ends the file begun last, counted as a file with hits when it stays; one that stays gets
    // `stamp`, the version its hits were found in.
    void EndFile(bool keep, const source::FileStamp& stamp);
    // The hits a worker held ahead are handed on or dropped: the pool no longer counts them.
    void HandedOn(const walk::FileHits& hits);
    void HandedOn(walk::PackedHits& hits);  // and lets them go
    // Tells the pool how many more rows the report can take, so its workers scan no further
    // ahead than can still be shown.
    void TellRowsLeft();
    // Stops the pool once the search is cancelled or the report is full. True while the pool
    // runs on.
    bool StopIfCancelledOrFull();
    // Shows the gathered rows when the last showing is long enough ago.
    void MaybeFlush();

    SearchPool& pool_;
    const SearchJob& job_;
    SearchReport& report_;      // the job's
    SearchCounters* counters_;  // the job's
    std::string path_;          // the folder being walked, then the file being handed on
    bool full_ = false;
    // A live file's row shows and whether it stays (a hit) is not known yet: a list that row
    // filled does not end the search before the file's first hit or its end, as the row of a file
    // searched whole before it shows stays when the file holds a hit whose row no longer fits.
    bool live_row_unsettled_ = false;
    // The folder HelpWhileWaiting works in, and the index below which it looks next. Reset
    // whenever the walk leaves a folder, so no freed folder is looked at.
    const walk::WalkFolder* help_folder_ = nullptr;
    size_t help_next_ = 0;
    std::chrono::steady_clock::time_point last_flush_;
};

}  // namespace trovex::run
