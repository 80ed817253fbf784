#include "results/ResultsExport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/interface/BOutlineListView.h"
#include "platform/text/RowTextLayout.h"
#include "results/MatchList.h"

std::string results_as_grep_lines(const BOutlineListView& list)
{
    std::string out;
    const MatchEntry* file = nullptr;
    int64_t last_line = 0;  // of the file's last hit written
    const int32 count = list.FullListCountItems();
    for (int32 row = 0; row < count; ++row) {
        const MatchEntry* entry = match_list[row];
        // A row and its entry are kept in step; one that is not (a mistake elsewhere) is left out
        // rather than given another file's name.
        if (entry == nullptr || &entry->item != list.FullListItemAt(row))
            continue;
        if (entry->is_file()) {
            file = entry;
            last_line = 0;
            continue;
        }
        // A line with several hits is one line, as grep prints it.
        if (file == nullptr || entry->line_number() == last_line)
            continue;
        last_line = entry->line_number();
        out.append(file->text()).append(":").append(std::to_string(entry->line_number()));
        out.append(":").append(without_windows_line_end(entry->text())).append("\n");
    }
    return out;
}

namespace {

bool write_all(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

}  // namespace

bool write_results_file(const std::string& folder, const std::string& text, std::string* path,
                        std::string* problem)
{
    std::string base = folder;
    if (base.empty() || base.back() != '/')
        base += '/';
    std::string temp = base + ".search-results-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        *problem = std::string("cannot write in ") + folder + ": " + strerror(errno);
        return false;
    }
    const bool written = write_all(fd, text);
    const int write_error = errno;
    const bool closed = close(fd) == 0;
    if (!written || !closed) {
        unlink(temp.c_str());
        *problem = std::string("cannot write ") + temp + ": " + strerror(write_error);
        return false;
    }
    // link() takes a name only when it is free, so a file already there is never replaced.
    for (int n = 1; n < 1000; ++n) {
        const std::string name =
            base +
            (n == 1 ? std::string("search-results") : "search-results-" + std::to_string(n)) +
            ".txt";
        if (link(temp.c_str(), name.c_str()) == 0) {
            unlink(temp.c_str());
            *path = name;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    const int link_error = errno;
    unlink(temp.c_str());
    *problem = std::string("cannot name the file in ") + folder + ": " + strerror(link_error);
    return false;
}
