#include "search/run/FileTask.h"

#include <memory>
#include <string>
#include <utility>

#include "search/match/FileSearcher.h"
#include "search/run/SearchCounters.h"
#include "search/walk/WalkFolder.h"

namespace trovex::run {

namespace {

// Marks `item` as its scan would have if `indexed` knows the file holds no match or is skipped
// as binary, and says so; false when the file is to be read. A candidate's parts that can hold a
// match go to `ranges`, left empty when it is to be read whole.
bool settled_by_index(const index::IndexedSearch& indexed, walk::WalkItem& item,
                      walk::FolderOpener& folders, walk::TextRanges* ranges)
{
    if (item.stored == walk::WalkItem::kStoredWithout)
        return false;  // the index holds no such file
    const walk::WalkFolder& folder = *item.parent;
    const char* name = folder.NameOf(item);
    const int folder_fd = folders.Descriptor(folder);
    // The path is built only where it is needed: the replay's items carry their file's number.
    std::string path;
    if (item.stored == walk::WalkItem::kNotStored || folder_fd < 0) {
        path = folder_path(folder);
        walk::append_component(&path, name);
    }
    using Verdict = index::IndexedSearch::Verdict;
    uint32_t number = item.stored;
    const Verdict verdict = item.stored != walk::WalkItem::kNotStored
                                ? indexed.CheckNumbered(item.stored, folder_fd, name, path)
                                : indexed.Check(path, folder_fd, name, &number);
    switch (verdict) {
    case Verdict::kNoMatch:
        item.read = true;  // counted searched, as the scan that finds nothing
        return true;
    case Verdict::kSkippedBinary:
        item.skipped = true;
        return true;
    case Verdict::kCandidate:
        indexed.CandidateRanges(number, ranges);
        break;
    case Verdict::kScan:
        break;
    }
    return false;
}

}  // namespace

bool FileTask::Scan(const Search& search, walk::WalkItem& item, walk::FolderOpener& folders,
                    match::FileSearcher* searcher, match::HitSink& sink, walk::ReadHook* hook)
{
    walk::TextRanges ranges;
    if (searcher == nullptr ||
        (search.indexed != nullptr && settled_by_index(*search.indexed, item, folders, &ranges)))
        return false;
    const uint64_t too_complex = searcher->counters().lines_too_complex;
    const walk::FileScan scan = search.walker.ScanFile(item, folders, *searcher, sink, hook,
                                                       ranges.ranges.empty() ? nullptr : &ranges);
    // Counted as the file's hits are, so the status line shows them while the search runs.
    if (const uint64_t more = searcher->counters().lines_too_complex - too_complex)
        search.counters.too_complex.fetch_add(static_cast<int64_t>(more),
                                              std::memory_order_relaxed);
    item.skipped = scan.skipped_as_binary;
    item.read = scan.read && !item.skipped;
    item.unreadable = scan.unreadable;
    return scan.found;
}

FileTask::FileTask(const Search& search, walk::WalkItem& item, bool may_wait,
                   std::function<void()> before_wait)
    : search_(search), sync_(search.sync), item_(item), may_wait_(may_wait),
      before_wait_(std::move(before_wait))
{
}

FileTask::~FileTask()
{
    // Most files hold nothing: the shared count is then left alone.
    if (const size_t bytes = local_.Bytes())
        sync_.TakeAhead(bytes);
}

void FileTask::Run(walk::FolderOpener& folders, match::FileSearcher* searcher,
                   walk::HitPacker& packer)
{
    const bool found = Scan(search_, item_, folders, searcher, *this, this);
    Finish(packer);
    item_.found = found;
    sync_.Publish(item_);
}

bool FileTask::MayHaveToWait(std::memory_order order) const
{
    return may_wait_ && !Live(order) && !sync_.Awaited(item_);
}

void FileTask::OnHit(const match::TextHit& hit)
{
    const size_t before = local_.Bytes();
    local_.Add(hit.line_number, hit.text, hit.text_column, hit.length);
    // Booked only when a buffer grew: the count is shared by every worker.
    if (local_.Bytes() != before)
        sync_.ahead.Add(local_.Bytes() - before);
    ++unbooked_rows_;
    if (!Live(std::memory_order_acquire) &&
        (!may_wait_ || !sync_.ahead.OverCap() || sync_.Awaited(item_)))
        return;
    std::unique_lock<std::mutex> guard(sync_.lock);
    if (MayHaveToWait(std::memory_order_relaxed) && sync_.ahead.OverCap())
        WaitForRoom(guard);
    if (Live(std::memory_order_relaxed))
        HandOverLive(guard);
}

void FileTask::HandOverLive(std::unique_lock<std::mutex>& guard)
{
    // The search thread takes what was handed over and wakes this worker; a stop wakes it too.
    sync_.work.wait(guard, [&] {
        return !sync_.Running() || !item_.hits || item_.hits->Bytes() < sync_.ahead.LiveCap();
    });
    HandOver();
    sync_.delivery.notify_one();
}

void FileTask::BeforeRead()
{
    BookRows();
    if (MayHaveToWait(std::memory_order_acquire) && sync_.ahead.RowsFull()) {
        std::unique_lock<std::mutex> guard(sync_.lock);
        if (MayHaveToWait(std::memory_order_relaxed) && !sync_.ahead.HasRoomElseNoteWait())
            WaitForRoom(guard);
    }
    if (local_.hits.empty() || !Live(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> guard(sync_.lock);
    HandOver();
    sync_.delivery.notify_one();
}

void FileTask::WaitForRoom(std::unique_lock<std::mutex>& guard)
{
    if (before_wait_)
        before_wait_();
    // The search thread waiting for this very file gets it scanned whatever the cap: the rows
    // ahead of it cannot be taken before it.
    item_.held_for_room = true;
    sync_.work.wait(guard, [&] {
        return !sync_.Running() || Live(std::memory_order_relaxed) || sync_.Awaited(item_) ||
               sync_.ahead.HasRoomElseNoteWait();
    });
    item_.held_for_room = false;
}

void FileTask::BookRows()
{
    if (unbooked_rows_ > 0)
        sync_.ahead.BookRows(unbooked_rows_);
    unbooked_rows_ = 0;
}

void FileTask::Finish(walk::HitPacker& packer)
{
    BookRows();
    if (local_.hits.empty())
        return;
    if (!Live(std::memory_order_acquire)) {
        // A file that goes live from now on is shown once done, packed hits included.
        walk::PackedHits packed = packer.Pack(local_);
        if (!packed.empty()) {
            sync_.ahead.Add(packed.bytes);
            item_.packed = std::move(packed);
            return;
        }
    }
    std::lock_guard<std::mutex> guard(sync_.lock);
    HandOver();
}

void FileTask::HandOver()
{
    BookRows();  // before the search thread can take them
    if (local_.hits.empty())
        return;
    if (!item_.hits)
        item_.hits = std::make_unique<walk::FileHits>();
    // Appending may grow the item's buffers while the cleared local ones keep theirs.
    const size_t before = local_.Bytes() + item_.hits->Bytes();
    item_.hits->Append(local_);
    sync_.ChangeAhead(before, local_.Bytes() + item_.hits->Bytes());
}

}  // namespace trovex::run
