#pragma once
// How a search hands on what it finds: file by file in the walk's order, each file's hits in the
// order they occur. The search thread makes every call but Clear, which Start_TVX makes before the
// thread starts; the match list and the result rows implement it (results/), so the walk and the
// scanner know no window.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "search/source/FileStamp.h"

namespace trovex::run {

// Paths this long or longer (in bytes, terminator included) get no row: no buffer of the window
// holds them. The file is skipped as if filtered out.
constexpr size_t kMaxReportedPath = 65536;

class SearchReport {
  public:
    virtual ~SearchReport() = default;

    // A file that gets a row. With `live` the file is still being searched and its row shows at
    // once, as the last row; otherwise the rows wait for the next Flush. False when the file gets
    // no row (the list is full, or memory is short): it is then not reported further.
    virtual bool BeginFile(const char* path, bool live) = 0;
    // One hit of the file begun last: its line number, the line as it is shown (NULs included) and
    // where in it the occurrence lies (`mark_length` bytes from `mark_offset`). True when it was
    // recorded.
    virtual bool AddHit(int64_t line_number, std::string_view text, size_t mark_offset,
                        size_t mark_length) = 0;
    // The version of the file begun last that its hits were found in (what identifies it: device,
    // inode, size, modification and change time), told once before EndFile(true).
    virtual void StampFile(const source::FileStamp& stamp) { (void)stamp; }
    // Ends the file begun last. Without `keep` its row and its entries go again.
    virtual void EndFile(bool keep) = 0;
    // Shows every row recorded since the last Flush, in order.
    virtual void Flush() = 0;
    // Once, after the search's last call: what it reported shows now, rather than when the view
    // next paces its updates.
    virtual void Done() {}
    // True once no further row can be recorded.
    virtual bool Full() const = 0;
    // Removes every row and then every entry of the previous search.
    virtual void Clear() {}
    // How many rows a search may record (0: not known).
    virtual int64_t Capacity() const { return 0; }
    // How many more rows the search may record now (negative: not known).
    virtual int64_t RowsLeft() const { return -1; }
};

}  // namespace trovex::run
