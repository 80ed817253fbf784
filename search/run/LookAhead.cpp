#include "search/run/LookAhead.h"

namespace trovex::run {

bool LookAhead::Take(size_t bytes)
{
    const size_t before = held_.fetch_sub(bytes, std::memory_order_relaxed);
    const size_t resume = ResumeLevel();
    return before >= resume && before - bytes < resume;
}

bool LookAhead::SetRowRoom(int64_t room)
{
    // Told after every file: a store or an exchange each time would take the line from the
    // workers that read it before every block, where a load leaves it shared.
    if (row_room_.load(std::memory_order_relaxed) != room)
        row_room_.store(room);
    return !RowsFull() && rows_waited_.load() && rows_waited_.exchange(false);
}

bool LookAhead::HasRoomElseNoteWait()
{
    if (OverCap())
        return false;
    if (!RowsFull())
        return true;
    rows_waited_.store(true);
    return !RowsFull();
}

}  // namespace trovex::run
