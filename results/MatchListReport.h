#pragma once
// The search's report into the match list and the result rows: every file and hit becomes an
// entry and a row. Rows of finished files are gathered and added in one batch under the result
// window's lock; a live file's row shows at once. Entries always stand in the match list before
// their rows are added, and a row leaves the list before its entry is freed.
//
// Threads: Clear on the thread that starts a search (no search thread runs then); everything else
// on the search thread.

#include <vector>

#include "results/HListWindow.h"
#include "search/run/SearchReport.h"

class MatchListReport : public trovex::run::SearchReport {
  public:
    bool BeginFile(const char* path, bool live) override;
    bool AddHit(int64_t line_number, std::string_view text, size_t mark_offset,
                size_t mark_length) override;
    void StampFile(const trovex::source::FileStamp& stamp) override;
    void EndFile(bool keep) override;
    void Flush() override;
    void Done() override;
    bool Full() const override;
    void Clear() override;
    int64_t Capacity() const override;
    int64_t RowsLeft() const override;

  private:
    std::vector<HListWindow::Row> pending_;  // rows whose entries are recorded, not yet shown
    BStringItem* file_row_ = nullptr;        // the begun file's row (owned by its entry), or null
    int file_position_ = -1;                 // its row position
};
