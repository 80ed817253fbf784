#include "results/StatusText.h"

#include <cstdio>

using namespace trovex::run;

namespace {

// "1 hit", "2 hits", "1,000 files".
std::string count_of(int64_t count, const char* singular, const char* plural)
{
    // Exactly 1 takes the singular, so a count of 0 reads "0 hits".
    return group_thousands(count) + " " + (count == 1 ? singular : plural);
}

std::string hits_in_files(const SearchProgress& p)
{
    return count_of(p.hits, "hit", "hits") + " in " + count_of(p.files_with_hits, "file", "files");
}

// What went unsearched, each part only when it happened: ", 2 unreadable, 1 line too complex for
// the pattern".
std::string unsearched_part(const SearchProgress& p)
{
    std::string text;
    if (p.unreadable > 0)
        text += ", " + group_thousands(p.unreadable) + " unreadable";
    if (p.too_complex > 0)
        text += ", " + count_of(p.too_complex, "line", "lines") + " too complex for the pattern";
    return text;
}

// "1,234 files searched, 56 skipped"
std::string files_part(const SearchProgress& p)
{
    std::string text = count_of(p.files_searched, "file", "files") + " searched";
    if (p.skipped > 0)
        text += ", " + group_thousands(p.skipped) + " skipped";
    return text;
}

// "(1,234 files searched, 56 skipped, 2 unreadable, 0.42 s)", and ", indexed" after the time
// when the index spared the files it knew to hold no match.
std::string searched_part(const SearchProgress& p)
{
    char seconds[32];
    snprintf(seconds, sizeof seconds, p.seconds < 1.0 ? "%.2f" : "%.1f",
             p.seconds < 0 ? 0.0 : p.seconds);
    return "(" + files_part(p) + unsearched_part(p) + ", " + seconds + " s" +
           (p.indexed ? ", indexed" : "") + ")";
}

// The status line of a search that is not running and has a folder: no path is named in it.
std::string ended_text(const SearchProgress& p)
{
    using Phase = SearchProgress::Phase;
    switch (p.phase) {
    case Phase::kIdle:
    case Phase::kRunning:
    case Phase::kNoFolder:
        return {};
    case Phase::kDone:
        if (p.hits == 0)
            return "No matches " + searched_part(p);
        return hits_in_files(p) + " " + searched_part(p);
    case Phase::kCancelled:
        return "Cancelled: " + hits_in_files(p) + " so far" + unsearched_part(p);
    case Phase::kTruncated:
        return "Stopped at " + group_thousands(p.row_limit) + " rows: " + hits_in_files(p) +
               unsearched_part(p);
    }
    return {};
}

}  // namespace

std::string group_thousands(int64_t value)
{
    // Digits of the magnitude, taken as unsigned so that the most negative value has one too.
    uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    // Room for the digits, the commas and a sign: seven digits reserve 7 + 2 + 1 = 10 bytes, just
    // what "-1,234,567" needs.
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (value < 0)
        out.push_back('-');
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma precedes a digit when the digits left, this one included, are a multiple of
        // three: in 1234567 at i = 1 (six left) and i = 4 (three left). Without the i > 0 test,
        // 123456 would begin with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

std::string status_text(const SearchProgress& p)
{
    return status_line(p).text;
}

StatusLine status_line(const SearchProgress& p)
{
    using Phase = SearchProgress::Phase;
    switch (p.phase) {
    case Phase::kRunning: {
        StatusLine line;
        line.text =
            files_part(p) + ", " + count_of(p.hits, "hit", "hits") + " so far" + unsearched_part(p);
        if (!p.folder.empty())
            line.text += ": ";
        line.whole = line.text.size();
        line.text += p.folder;
        return line;
    }
    case Phase::kNoFolder: {
        const std::string lead = "Cannot open folder: ";
        return {lead + p.folder, lead.size()};
    }
    default: {
        std::string text = ended_text(p);
        const size_t whole = text.size();
        return {std::move(text), whole};
    }
    }
}
