#pragma once
// What the index tests share: a fresh scan's rows grouped by file, and the check that the index
// never leaves unread a file the scan found hits in.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "search/index/IndexedSearch.h"
#include "tests/search/SearchRunner.h"

// The scan's rows, each file's path with the hit rows under it.
inline std::map<std::string, std::vector<std::string>>
scan_groups(const std::string& needle, const std::string& root, const SearchSetup& setup)
{
    SearchRunner runner;
    EXPECT_TRUE(runner.Run(needle, root, setup));
    std::map<std::string, std::vector<std::string>> groups;
    std::string file;
    for (const std::string& row : runner.Rows()) {
        if (row.empty() || row[0] != '\t')
            groups[file = row];
        else
            groups[file].push_back(row);
    }
    return groups;
}

// Every file the scan found a hit in is one the index has read (a candidate) or scans.
inline void
expect_reads_every_hit_file(const trovex::index::IndexedSearch& view,
                            const std::map<std::string, std::vector<std::string>>& groups,
                            const std::string& context)
{
    using Verdict = trovex::index::IndexedSearch::Verdict;
    for (const auto& [path, rows] : groups) {
        const Verdict verdict = view.Check(path, -1, path.c_str());
        EXPECT_TRUE(verdict == Verdict::kCandidate || verdict == Verdict::kScan)
            << context << ": " << path << " has " << rows.size() << " hits";
    }
}
