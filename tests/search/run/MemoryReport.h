#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "search/run/SearchReport.h"

// The rows of a search as text: a file row as its path, a hit row as a TAB, the line number and
// the text with its mark in brackets. Called by the search thread only (the test's thread).
class MemoryReport : public trovex::run::SearchReport {
  public:
    explicit MemoryReport(size_t limit = 0) : limit_(limit) {}

    bool BeginFile(const char* path, bool live) override
    {
        if (Full())
            return false;
        file_at_ = rows_.size();
        rows_.push_back(path);
        if (live)
            live_files_.push_back(path);
        Recorded();
        return true;
    }
    bool AddHit(int64_t line_number, std::string_view text, size_t mark_offset,
                size_t mark_length) override
    {
        if (Full())
            return false;
        std::string row = "\t" + std::to_string(line_number) + " ";
        row.append(text.substr(0, mark_offset));
        row += "[" + std::string(text.substr(mark_offset, mark_length)) + "]";
        row.append(text.substr(mark_offset + mark_length));
        rows_.push_back(row);
        Recorded();
        return true;
    }
    void EndFile(bool keep) override
    {
        if (!keep)
            rows_.resize(file_at_);
    }
    void Flush() override {}
    bool Full() const override { return limit_ > 0 && rows_.size() >= limit_; }
    int64_t Capacity() const override { return static_cast<int64_t>(limit_); }
    int64_t RowsLeft() const override
    {
        return limit_ > 0 ? static_cast<int64_t>(limit_ - rows_.size()) : -1;
    }

    const std::vector<std::string>& rows() const { return rows_; }
    const std::vector<std::string>& live_files() const { return live_files_; }
    // Called after every row recorded.
    std::function<void()> on_row;

  private:
    void Recorded()
    {
        if (on_row)
            on_row();
    }

    const size_t limit_;
    std::vector<std::string> rows_;
    std::vector<std::string> live_files_;
    size_t file_at_ = 0;
};
