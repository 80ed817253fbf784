#pragma once
// How far a parallel search's workers may run ahead of its rows: the bytes of listings and hits
// held and not handed on yet, under a cap, and the rows they hold, under the rows the report can
// still take. Counts only; the pool waits on them and wakes its workers when they say so.
//
// Threads: every call on any thread at once; each count is atomic and on a cache line of its own
// (every worker books on them, and every hit looks at the bytes). The row room is written by the
// search thread only.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace trovex::run {

class LookAhead {
  public:
    explicit LookAhead(size_t cap) : cap_(cap) {}
    LookAhead(const LookAhead&) = delete;
    LookAhead& operator=(const LookAhead&) = delete;

    // The bytes held now.
    size_t Held() const { return held_.load(std::memory_order_relaxed); }
    bool OverCap() const { return Held() >= cap_; }
    void Add(size_t bytes) { held_.fetch_add(bytes, std::memory_order_relaxed); }
    // True when the bytes held fell below the level at which workers waiting for room resume.
    [[nodiscard]] bool Take(size_t bytes);
    // Books the change from `before` to `after` bytes held; true as Take is.
    [[nodiscard]] bool Change(size_t before, size_t after)
    {
        if (after >= before) {
            Add(after - before);
            return false;
        }
        return Take(before - after);
    }
    // Most bytes of hits a live file's worker hands over before the search thread has taken
    // them: a file of dense hits is scanned faster than its rows are shown and must not pile them
    // up meanwhile.
    size_t LiveCap() const { return std::max<size_t>(cap_ / 2, 1); }

    // Rows held ahead, counted as their hits (a file's own row is left out, so the count never
    // runs ahead of the truth): booked by workers as they scan, taken by the search thread as it
    // hands them on. Scanning on once they would fill every row the report can still take is
    // wasted, and holding them costs memory.
    void BookRows(int64_t rows) { rows_held_.fetch_add(rows); }
    void TakeRows(int64_t rows) { rows_held_.fetch_sub(rows); }
    bool RowsFull() const { return rows_held_.load() >= row_room_.load(); }
    // The report can take `room` more rows. True when a worker noted a wait for rows that the
    // room now ends.
    [[nodiscard]] bool SetRowRoom(int64_t room);
    // Whether a worker may scan on. A worker that finds the rows full notes it before it looks
    // again, so SetRowRoom either sees the note or the worker sees the new room. Called under the
    // lock the worker then waits with.
    bool HasRoomElseNoteWait();

  private:
    // Workers waiting for room are woken once the bytes held fall below this, not as soon as they
    // fall below the cap: each wake then has room for many hits, where waking them all at every
    // file taken had them queue on the pool lock, each to scan a hit or two and wait again.
    size_t ResumeLevel() const { return cap_ - cap_ / 4; }

    const size_t cap_;
    alignas(64) std::atomic<size_t> held_{0};
    alignas(64) std::atomic<int64_t> rows_held_{0};
    alignas(64) std::atomic<int64_t> row_room_{std::numeric_limits<int64_t>::max()};
    std::atomic<bool> rows_waited_{false};  // a worker waits for rows
};

}  // namespace trovex::run
