/*
 * Zeroes the counts one by one and guards the two folder strings with one lock, handing readers
 * copies.
 */
#include "search/run/SearchCounters.h"

namespace trovex::run {

void SearchCounters::Reset()
{
    // The index flags and start keep their values; a reader meanwhile may see only some counts
    // zeroed.
    files_searched = 0;
    hits = 0;
    files_with_hits = 0;
    unreadable = 0;
    skipped = 0;
    too_complex = 0;
    SetFolder("");
}

void SearchCounters::SetFolder(const char* path)
{
    std::lock_guard<std::mutex> guard(folder_lock);
    folder.assign(path);
}

void SearchCounters::SetStart(const char* path)
{
    std::lock_guard<std::mutex> guard(folder_lock);
    start.assign(path);
}

std::string SearchCounters::Start() const
{
    std::lock_guard<std::mutex> guard(folder_lock);
    return start;
}

std::string SearchCounters::Folder() const
{
    std::lock_guard<std::mutex> guard(folder_lock);
    return folder;
}

}  // namespace trovex::run
