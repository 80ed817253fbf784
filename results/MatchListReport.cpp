#include "results/MatchListReport.h"

#include <algorithm>
#include <cstring>

#include "results/MatchList.h"
#include "results/SearchedPattern.h"
#include "search/state/SearchState.h"

namespace {
// A batch this long is shown without waiting for the next Flush, so one huge batch never holds
// the window's lock for long.
constexpr size_t kBatchRows = 4096;
}  // namespace

bool MatchListReport::BeginFile(const char* path, bool live)
{
    file_row_ = nullptr;
    // The row position of a file row is the index of its entry.
    const int position = num_items_in_list;
    // A file that is not live has been searched to its end, and has hits.
    if (!(live ? add_to_list(path, 0, true) : add_file_with_hits_to_list(path)))
        return false;
    file_row_ = &match_list[num_items_in_list - 1]->item;
    file_position_ = position;
    pending_.push_back({file_row_, nullptr});
    if (live)
        Flush();
    return true;
}

bool MatchListReport::AddHit(int64_t line_number, std::string_view text, size_t mark_offset,
                             size_t mark_length)
{
    if (file_row_ == nullptr)
        return false;
    // The scanner has cut the text to what a hit keeps; it is copied once, into the row.
    if (!add_to_list(text, line_number, false, mark_offset, mark_length))
        return false;
    pending_.push_back({&match_list[num_items_in_list - 1]->item, file_row_});
    if (pending_.size() >= kBatchRows)
        Flush();
    return true;
}

void MatchListReport::StampFile(const trovex::source::FileStamp& stamp)
{
    const MatchEntry* entry = match_list[file_position_];
    if (file_row_ != nullptr && entry != nullptr && &entry->item == file_row_)
        stamp_file_row(file_position_, stamp);
}

void MatchListReport::EndFile(bool keep)
{
    if (file_row_ != nullptr && !keep) {
        Flush();
        listwindow->RemoveItem(file_position_);  // the row goes before its entry is freed
        remove_last_list_item();
    }
    file_row_ = nullptr;
}

void MatchListReport::Flush()
{
    if (pending_.empty())
        return;
    listwindow->AddRows(pending_);
    pending_.clear();
}

void MatchListReport::Done()
{
    Flush();
    listwindow->Flush();
}

bool MatchListReport::Full() const
{
    return match_list_full();
}

void MatchListReport::Clear()
{
    pending_.clear();
    file_row_ = nullptr;
    listwindow->EmptyList();  // rows leave the list before their entries are freed
    delete_list();
    // Read with the search's state, before any later change of the options window's.
    SearchedPattern::RecordFromSearchState();
}

int64_t MatchListReport::Capacity() const
{
    return match_list_limit();
}

int64_t MatchListReport::RowsLeft() const
{
    return std::max<int64_t>(match_list_limit() - num_items_in_list, 0);
}
