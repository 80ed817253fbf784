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
    row_room_.store(room);
    return !RowsFull() && rows_waited_.exchange(false);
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
