#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "search/match/HitSink.h"
#include "search/match/RegexMatcher.h"
#include "search/match/StopToken.h"
#include "search/source/MemorySource.h"

// A regex hit as grep -o -n -b would give it: the line, the match's column in it and the bytes it
// covers (taken from the shown text), besides the shown text itself.
struct RegexRow {
    int64_t line;
    size_t column;
    std::string match;
    bool operator==(const RegexRow& other) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RegexRow& row)
{
    out << row.line << ":" << row.column << ":'";
    for (char c : row.match.substr(0, 60)) {
        if (c >= 0x20 && c < 0x7f) {
            out << c;
        } else {
            out << "\\x" << std::hex << (static_cast<unsigned>(c) & 0xff) << std::dec;
        }
    }
    return out << "'";
}

class RegexRowCollector : public trovex::match::HitSink {
  public:
    void OnHit(const trovex::match::TextHit& hit) override
    {
        rows.push_back({hit.line_number, hit.column,
                        std::string(hit.text.substr(hit.text_column, hit.length))});
        texts.emplace_back(hit.text);
        text_columns.push_back(hit.text_column);
        if (max_rows != 0 && rows.size() >= max_rows)
            stop.Stop();
    }

    std::vector<RegexRow> rows;
    std::vector<std::string> texts;
    std::vector<size_t> text_columns;
    size_t max_rows = 0;            // 0: no limit
    trovex::match::StopToken stop;  // stopped at max_rows
};

// Rows of pattern in text; a pattern that does not compile gives no rows and sets *compiled.
inline std::vector<RegexRow> RegexRowsOf(std::string_view text, std::string_view pattern,
                                         trovex::match::RegexOptions options,
                                         trovex::match::RegexLimits limits = {},
                                         size_t max_chunk = 0,
                                         trovex::match::MatchCounters* counters = nullptr)
{
    trovex::match::RegexError error;
    std::unique_ptr<trovex::match::RegexMatcher> matcher =
        trovex::match::RegexMatcher::Compile(pattern, options, &error, limits);
    if (!matcher) {
        return {{-1, error.offset, error.message}};
    }
    std::unique_ptr<trovex::match::FileSearcher> searcher = matcher->NewSearcher();
    trovex::source::MemorySource source(text, max_chunk);
    RegexRowCollector collector;
    searcher->Search(source, collector);
    if (counters != nullptr) {
        *counters = searcher->counters();
    }
    return collector.rows;
}

// The rows a peer (grep -o -n -b, rg -o -n -b) prints as line:offset:match for a file holding
// `text`, each offset made a column of its line.
inline std::vector<RegexRow> PeerRows(const std::string& command, std::string_view text)
{
    std::vector<size_t> line_starts = {0};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            line_starts.push_back(i + 1);
        }
    }
    std::vector<RegexRow> rows;
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) {
        return rows;
    }
    char* row = nullptr;
    size_t size = 0;
    ssize_t length = 0;
    while ((length = getline(&row, &size, out)) > 0) {
        char* rest = nullptr;
        const long line = std::strtol(row, &rest, 10);
        const size_t offset = std::strtoul(rest + 1, &rest, 10);
        // The match runs to the newline that ends the peer's row, NULs and all.
        rows.push_back({line, offset - line_starts[static_cast<size_t>(line) - 1],
                        std::string(rest + 1, row + length - 1)});
    }
    free(row);
    pclose(out);
    return rows;
}
