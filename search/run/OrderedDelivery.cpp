#include "search/run/OrderedDelivery.h"

#include <thread>
#include <vector>

#include "search/run/SearchReport.h"

namespace trovex::run {

namespace {

using Clock = std::chrono::steady_clock;

// A file still being searched this long after its turn came shows its row while it is searched.
constexpr auto kLiveAfter = std::chrono::milliseconds(10);
constexpr auto kPollInterval = SearchPool::kPollInterval;
// How many times a wait looks at a task before it sleeps, yielding the processor between looks:
// some tens of microseconds where a processor is idle; where the workers fill every processor,
// each look hands one a turn, perhaps the one whose file is awaited, instead of spinning beside it.
constexpr int kSpinChecks = 100;
// The longest such a wait lasts: a look may come back only after a worker's turn.
constexpr auto kSpinTime = std::chrono::microseconds(100);

// The largest file the search thread scans ahead while it waits for the one in turn.
constexpr size_t kHelpMaxBytes = 256 * 1024;

// Rows gathered are shown at least this often.
constexpr auto kFlushInterval = std::chrono::milliseconds(20);
// How many files are handed on between looks at the clock for that.
constexpr size_t kFilesPerFlushLook = 16;

}  // namespace

// The hits of a file the search thread scans itself: gathered while the scan is short, reported
// directly once the file has gone live. Looks at the clock before every read.
class OrderedDelivery::ClaimedHits : public match::HitSink, public walk::ReadHook {
  public:
    // With `begun_live` the file's row already shows (its worker gave the file back).
    ClaimedHits(OrderedDelivery& delivery, bool begun_live)
        : delivery_(delivery), started_(Clock::now()), live_(begun_live), begun_(begun_live)
    {
    }

    void OnHit(const match::TextHit& hit) override
    {
        const std::string_view text = hit.text;
        if (!live_) {
            gathered_.Add(hit.line_number, text, hit.text_column, hit.length);
            return;
        }
        delivery_.HitFound();
        if (begun_ && !delivery_.report_.Full())
            delivery_.Add(hit.line_number, text, hit.text_column, hit.length);
        delivery_.StopIfCancelledOrFull();
    }

    void Opened(const source::FileStamp& stamp) override { stamp_ = stamp; }

    void BeforeRead() override
    {
        if (!live_ && Clock::now() - started_ >= kLiveAfter)
            GoLive();
        else if (live_)
            delivery_.MaybeFlush();
        delivery_.StopIfCancelledOrFull();
    }

    void GoLive()
    {
        live_ = true;
        begun_ = delivery_.Begin(true);
        if (begun_)
            delivery_.ReportHits(gathered_);
        gathered_ = walk::FileHits();
        delivery_.report_.Flush();
    }

    bool live() const { return live_; }
    bool begun() const { return begun_; }
    const walk::FileHits& gathered() const { return gathered_; }
    const source::FileStamp& stamp() const { return stamp_; }

  private:
    OrderedDelivery& delivery_;
    Clock::time_point started_;
    bool live_;
    bool begun_;
    walk::FileHits gathered_;
    source::FileStamp stamp_;
};

OrderedDelivery::OrderedDelivery(SearchPool& pool, const SearchJob& job)
    : pool_(pool), job_(job), report_(job.report()), counters_(&job.counters()),
      last_flush_(Clock::now())
{
    TellRowsLeft();
}

void OrderedDelivery::Add(int64_t line_number, std::string_view text, size_t mark_offset,
                          size_t mark_length)
{
    if (report_.AddHit(line_number, text, mark_offset, mark_length))
        counters_->hits.fetch_add(1, std::memory_order_relaxed);
}

void OrderedDelivery::EndFile(bool keep, const source::FileStamp& stamp)
{
    live_row_unsettled_ = false;
    if (keep) {
        counters_->files_with_hits.fetch_add(1, std::memory_order_relaxed);
        report_.StampFile(stamp);
    }
    report_.EndFile(keep);
}

void OrderedDelivery::HandedOn(const walk::FileHits& hits)
{
    pool_.HandedOn(hits.Bytes(), static_cast<int64_t>(hits.hits.size()), report_.RowsLeft());
}

void OrderedDelivery::HandedOn(walk::PackedHits& hits)
{
    pool_.HandedOn(hits.bytes, static_cast<int64_t>(hits.count), report_.RowsLeft());
    hits.Reset();
}

void OrderedDelivery::TellRowsLeft()
{
    pool_.SetRowRoom(report_.RowsLeft());
}

bool OrderedDelivery::StopIfCancelledOrFull()
{
    if (job_.Cancelled())
        pool_.Stop();
    if (!full_ && report_.Full() && !live_row_unsettled_) {
        full_ = true;
        pool_.Stop();
    }
    return pool_.Running();
}

void OrderedDelivery::MaybeFlush()
{
    const Clock::time_point now = Clock::now();
    if (now - last_flush_ >= kFlushInterval) {
        report_.Flush();
        last_flush_ = now;
    }
}

bool OrderedDelivery::Run(walk::WalkFolder* start)
{
    std::vector<Frame> frames;
    path_ = start->start_path;
    frames.push_back({start, 0, path_.size()});
    counters_->SetFolder(path_.c_str());
    CountSettled(*start);
    size_t since_clock = 0;
    while (!frames.empty() && StopIfCancelledOrFull()) {
        Frame& frame = frames.back();
        if (frame.next == frame.folder->count) {
            LeaveFolder(&frames);
            continue;
        }
        walk::WalkItem& item = frame.folder->items[frame.next++];
        const char* name = frame.folder->NameOf(item);
        if (!item.is_folder) {
            HandOnFile(item, name);
            if (++since_clock % kFilesPerFlushLook == 0)
                MaybeFlush();
            continue;
        }
        if (!AwaitListing(item))
            break;
        EnterFolder(item, name, &frames);
    }
    report_.Flush();
    return full_;
}

void OrderedDelivery::LeaveFolder(std::vector<Frame>* frames)
{
    const Frame& frame = frames->back();
    path_.resize(frame.path_length);
    if (frame.folder->item != nullptr) {
        // Walked to its end: every task in it is done, so it can go (the start folder stays with
        // the caller).
        auto* item = const_cast<walk::WalkItem*>(frame.folder->item);
        pool_.Retire(std::move(item->folder));
    }
    help_folder_ = nullptr;
    frames->pop_back();
    if (!frames->empty())
        counters_->SetFolder(path_.c_str());
}

void OrderedDelivery::EnterFolder(walk::WalkItem& item, const char* name,
                                  std::vector<Frame>* frames)
{
    const size_t length = path_.size();
    walk::append_component(&path_, name);
    if (!item.folder->opened) {
        if (item.folder->unreadable)
            counters_->unreadable.fetch_add(1, std::memory_order_relaxed);
        path_.resize(length);
        pool_.Retire(std::move(item.folder));
        return;
    }
    counters_->SetFolder(path_.c_str());
    CountSettled(*item.folder);
    frames->push_back({item.folder.get(), 0, length});
}

void OrderedDelivery::HandOnFile(walk::WalkItem& item, const char* name)
{
    const size_t length = path_.size();
    walk::append_component(&path_, name);
    if (path_.size() <
        kMaxReportedPath) {  // the longest path a row reports; a longer one is skipped
        DeliverFile(item);
        CountFile(item);
        TellRowsLeft();
    } else {
        Skip(item);
    }
    path_.resize(length);
}

void OrderedDelivery::CountFile(const walk::WalkItem& item)
{
    if (item.state.load(std::memory_order_acquire) != walk::TaskState::kDone)
        return;
    if (item.read)
        counters_->files_searched.fetch_add(1, std::memory_order_relaxed);
    else if (item.skipped)
        counters_->skipped.fetch_add(1, std::memory_order_relaxed);
    else if (item.unreadable)
        counters_->unreadable.fetch_add(1, std::memory_order_relaxed);
}

void OrderedDelivery::CountSettled(const walk::WalkFolder& folder)
{
    if (folder.skipped > 0)
        counters_->skipped.fetch_add(folder.skipped, std::memory_order_relaxed);
    if (folder.settled_searched > 0)
        counters_->files_searched.fetch_add(folder.settled_searched, std::memory_order_relaxed);
    if (folder.settled_unreadable > 0)
        counters_->unreadable.fetch_add(folder.settled_unreadable, std::memory_order_relaxed);
}

bool OrderedDelivery::AwaitDone(const walk::WalkItem& item, Clock::time_point deadline)
{
    // Most files take a worker some microseconds: waiting for one that briefly is far cheaper
    // than sleeping and being woken.
    const Clock::time_point spin_end = Clock::now() + kSpinTime;
    for (int spin = 0; spin < kSpinChecks; ++spin) {
        if (item.state.load(std::memory_order_acquire) == walk::TaskState::kDone)
            return true;
        std::this_thread::yield();
        if (Clock::now() >= spin_end)
            break;
    }
    report_.Flush();  // the rows so far show while the search thread waits
    last_flush_ = Clock::now();
    return pool_.AwaitDone(item, deadline, [this] { return StopIfCancelledOrFull(); });
}

void OrderedDelivery::Skip(walk::WalkItem& item)
{
    pool_.Drop(item);
    if (!item.packed.empty())
        HandedOn(item.packed);
    if (item.hits) {
        HandedOn(*item.hits);
        item.hits.reset();
    }
}

bool OrderedDelivery::AwaitListing(walk::WalkItem& item)
{
    if (SearchPool::Claim(item)) {
        pool_.ListHere(item);
        return true;
    }
    while (!AwaitDone(item, Clock::now() + kPollInterval)) {
        if (!pool_.Running())
            return false;
    }
    return true;
}

void OrderedDelivery::DeliverFile(walk::WalkItem& item)
{
    if (SearchPool::Claim(item)) {
        ScanHere(item);
        return;
    }
    HelpWhileWaiting(item);
    if (AwaitDone(item, Clock::now() + kLiveAfter)) {
        DeliverFinished(item);
        return;
    }
    if (SearchPool::Claim(item)) {  // its worker may have given it back meanwhile
        ScanHere(item);
        return;
    }
    if (pool_.Running())
        DeliverLive(item);
}

void OrderedDelivery::HelpWhileWaiting(const walk::WalkItem& item)
{
    walk::WalkFolder* folder = item.parent;
    if (folder != help_folder_) {
        help_folder_ = folder;
        help_next_ = folder->count;
    }
    pool_.SearchAhead(item, &help_next_, kHelpMaxBytes);
}

bool OrderedDelivery::Begin(bool live)
{
    if (report_.BeginFile(path_.c_str(), live)) {
        live_row_unsettled_ = live;
        return true;
    }
    StopIfCancelledOrFull();  // a full list ends the search
    return false;
}

void OrderedDelivery::ReportHits(const walk::FileHits& hits)
{
    if (!hits.hits.empty())
        HitFound();
    for (const walk::FileHits::Hit& hit : hits.hits) {
        if (report_.Full()) {
            StopIfCancelledOrFull();  // a full list ends the search
            return;
        }
        Add(hit.line_number, hits.TextOf(hit), hit.mark_offset, hit.mark_length);
    }
}

void OrderedDelivery::ReportHits(const walk::PackedHits& hits)
{
    if (!hits.empty())
        HitFound();
    hits.ForEach(
        [&](int64_t line_number, std::string_view text, size_t mark_offset, size_t mark_length) {
            if (report_.Full()) {
                StopIfCancelledOrFull();  // a full list ends the search
                return false;
            }
            Add(line_number, text, mark_offset, mark_length);
            return true;
        });
}

void OrderedDelivery::DeliverFinished(walk::WalkItem& item)
{
    if (!item.packed.empty()) {
        if (Begin(false)) {
            ReportHits(item.packed);
            EndFile(true, item.packed.stamp());
        }
        HandedOn(item.packed);
        return;
    }
    if (!item.hits)
        return;
    if (Begin(false)) {
        ReportHits(*item.hits);
        EndFile(true, item.hits->stamp);
    }
    HandedOn(*item.hits);
    item.hits.reset();
}

void OrderedDelivery::DeliverLive(walk::WalkItem& item)
{
    const bool begun = Begin(true);
    pool_.GoLive(item);
    source::FileStamp stamp;  // comes with the hits
    for (;;) {
        if (SearchPool::Claim(item)) {
            // Given back by its worker before it started: the search thread scans it, its row
            // already showing.
            if (begun)
                ScanHere(item, true);
            else
                ScanHere(item);
            return;
        }
        bool done = true;
        if (pool_.Running())
            done = AwaitDone(item, Clock::now() + kPollInterval);
        else
            pool_.WaitOut(item);  // stopped: the worker ends its file within a block
        walk::FileHits taken;
        pool_.TakeLiveHits(item, &taken);
        if (!taken.hits.empty()) {
            stamp = taken.stamp;
            // Hits found before a stop are shown too: a file keeps its row only with them.
            if (begun)
                ReportHits(taken);
            HandedOn(taken);
            report_.Flush();
        }
        if (done) {
            // What its worker found after it last handed hits over, had it not seen the file
            // go live.
            if (!item.packed.empty()) {
                stamp = item.packed.stamp();
                if (begun)
                    ReportHits(item.packed);
                HandedOn(item.packed);
                report_.Flush();
            }
            break;
        }
    }
    if (begun)
        EndFile(item.found, stamp);
}

void OrderedDelivery::ScanHere(walk::WalkItem& item, bool begun_live)
{
    ClaimedHits hits(*this, begun_live);
    const bool found = pool_.SearchHere(item, hits, &hits);
    if (hits.live()) {
        if (hits.begun())
            EndFile(found, hits.stamp());
        return;
    }
    if (found && Begin(false)) {
        ReportHits(hits.gathered());
        EndFile(true, hits.stamp());
    }
}

}  // namespace trovex::run
