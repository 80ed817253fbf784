// The status line's texts, from a search's progress.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "results/StatusText.h"

using namespace trovex::run;

namespace {

using Phase = SearchProgress::Phase;

// Four of the counts are neighbouring int64_t arguments, so a swapped pair still compiles: the
// order is files searched, hits, files with hits, unreadable. The skipped and too-complex counts
// and the indexed flag keep their defaults here; with() and indexed() set them.
SearchProgress progress(Phase phase, int64_t files, int64_t hits, int64_t files_with_hits,
                        int64_t unreadable, double seconds, std::string folder = "")
{
    SearchProgress p;
    p.search = 1;
    p.phase = phase;
    p.files_searched = files;
    p.hits = hits;
    p.files_with_hits = files_with_hits;
    p.unreadable = unreadable;
    p.seconds = seconds;
    p.folder = std::move(folder);
    // Fixed for every case, and the source of the "1,000,000" in each "Stopped at" text below; a
    // change here must be made there too.
    p.row_limit = 1000000;
    return p;
}

// Takes its progress by value and returns the changed copy, as indexed() does, so the helpers nest
// inside one table row without touching another.
SearchProgress with(SearchProgress p, int64_t skipped, int64_t too_complex)
{
    p.skipped = skipped;
    p.too_complex = too_complex;
    return p;
}

// The same progress of a search that read through the index.
SearchProgress indexed(SearchProgress p)
{
    p.indexed = true;
    return p;
}

TEST(StatusTextTest, GroupsThousands)
{
    // The values sit on both sides of each new comma: 999 and 1000, 999999 and 1000000. A minus
    // sign takes no digit's place, so -1234 gives "-1,234". LLONG_MIN has no positive counterpart
    // in 64 bits, so it cannot simply be negated first; its 19 digits make a lone 9 and six groups
    // of three.
    const struct {
        int64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {12345, "12,345"},
        {999999, "999,999"},
        {1000000, "1,000,000"},
        {-1234, "-1,234"},
        {LLONG_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(group_thousands(c.value), c.text) << c.value;
}

TEST(StatusTextTest, SaysHowASearchStandsAndHowItEnded)
{
    // The rows fix which parts appear. Zero skipped, unreadable or too-complex counts are left
    // out, while zero files searched or hits are still said. A count of 1 takes the singular. A
    // cancelled or truncated search gives neither files searched, skipped files nor time. Times
    // below a second show two decimals, so 0.042 reads 0.04; the longer ones show one, and 1.25,
    // an exact tie in binary, goes to the even digit as 1.2.
    const struct {
        // Shares its name with the helper function; the initialisers lie outside the struct, so
        // progress(...) there still calls the function.
        SearchProgress progress;
        const char* text;
    } cases[] = {
        {progress(Phase::kIdle, 0, 0, 0, 0, 0), ""},
        {progress(Phase::kRunning, 1234, 56, 7, 0, 0.3, "/usr/include/linux"),
         "1,234 files searched, 56 hits so far: /usr/include/linux"},
        {progress(Phase::kRunning, 1, 1, 1, 2, 0.3, "/src"),
         "1 file searched, 1 hit so far, 2 unreadable: /src"},
        {progress(Phase::kDone, 73412, 1234567, 2345, 0, 12.34),
         "1,234,567 hits in 2,345 files (73,412 files searched, 12.3 s)"},
        {progress(Phase::kDone, 3, 1, 1, 0, 0.042), "1 hit in 1 file (3 files searched, 0.04 s)"},
        {progress(Phase::kDone, 3, 2, 1, 2, 0.5),
         "2 hits in 1 file (3 files searched, 2 unreadable, 0.50 s)"},
        {progress(Phase::kDone, 4512, 0, 0, 0, 1.25), "No matches (4,512 files searched, 1.2 s)"},
        {progress(Phase::kDone, 0, 0, 0, 1, 0.001),
         "No matches (0 files searched, 1 unreadable, 0.00 s)"},
        {progress(Phase::kCancelled, 900, 1500, 40, 0, 2, "/x"),
         "Cancelled: 1,500 hits in 40 files so far"},
        {progress(Phase::kCancelled, 900, 0, 0, 3, 2),
         "Cancelled: 0 hits in 0 files so far, 3 unreadable"},
        {progress(Phase::kTruncated, 50000, 990000, 10000, 0, 9),
         "Stopped at 1,000,000 rows: 990,000 hits in 10,000 files"},
        {progress(Phase::kTruncated, 5, 3, 1, 1, 9),
         "Stopped at 1,000,000 rows: 3 hits in 1 file, 1 unreadable"},
        {progress(Phase::kNoFolder, 0, 0, 0, 0, 0, "/no/such dir"),
         "Cannot open folder: /no/such dir"},
        {with(progress(Phase::kDone, 2851, 12, 3, 0, 0.02), 1204, 0),
         "12 hits in 3 files (2,851 files searched, 1,204 skipped, 0.02 s)"},
        {with(progress(Phase::kDone, 10, 0, 0, 2, 0.5), 1, 1),
         "No matches (10 files searched, 1 skipped, 2 unreadable, 1 line too complex for the "
         "pattern, 0.50 s)"},
        {with(progress(Phase::kRunning, 7, 2, 1, 0, 0.3, "/src"), 3, 4),
         "7 files searched, 3 skipped, 2 hits so far, 4 lines too complex for the pattern: /src"},
        {with(progress(Phase::kCancelled, 9, 5, 2, 0, 2), 8, 2),
         "Cancelled: 5 hits in 2 files so far, 2 lines too complex for the pattern"},
        {with(progress(Phase::kTruncated, 5, 3, 1, 1, 9), 6, 1),
         "Stopped at 1,000,000 rows: 3 hits in 1 file, 1 unreadable, 1 line too complex for the "
         "pattern"},
        // Only a finished search says it read through the index, after its time.
        {indexed(progress(Phase::kDone, 78599, 24520, 3131, 0, 0.024)),
         "24,520 hits in 3,131 files (78,599 files searched, 0.02 s, indexed)"},
        {indexed(with(progress(Phase::kDone, 10, 0, 0, 2, 1.5), 4, 0)),
         "No matches (10 files searched, 4 skipped, 2 unreadable, 1.5 s, indexed)"},
        {indexed(progress(Phase::kRunning, 7, 2, 1, 0, 0.3, "/src")),
         "7 files searched, 2 hits so far: /src"},
        {indexed(progress(Phase::kCancelled, 900, 1500, 40, 0, 2)),
         "Cancelled: 1,500 hits in 40 files so far"},
        {indexed(progress(Phase::kTruncated, 5, 3, 1, 1, 9)),
         "Stopped at 1,000,000 rows: 3 hits in 1 file, 1 unreadable"},
    };
    // The failure message prints both texts, which point to the row, except for the cancelled and
    // truncated texts that an indexed row repeats.
    for (const auto& c : cases)
        EXPECT_EQ(status_text(c.progress), c.text);
}

}  // namespace

namespace {

// A status line carries its text and `whole`, the length of the leading part that must stay. For
// "Cannot open folder: /no/such dir" that is 20 of 32 characters, so the cut can fall only in the
// path. Without a folder the whole text must stay.
TEST(StatusTextTest, OnlyAFoldersPathMayBeCut)
{
    struct Case {
        SearchProgress progress;
        std::string whole;  // what always shows whole
    } cases[] = {
        {with(progress(Phase::kRunning, 78317, 5, 2, 0, 0.3, "/usr/src/linux"), 12, 14),
         "78,317 files searched, 12 skipped, 5 hits so far, 14 lines too complex for the "
         "pattern: "},
        {progress(Phase::kRunning, 1, 0, 0, 0, 0.3), "1 file searched, 0 hits so far"},
        {progress(Phase::kNoFolder, 0, 0, 0, 0, 0, "/no/such dir"), "Cannot open folder: "},
        {with(progress(Phase::kDone, 78317, 12, 3, 0, 0.02), 1204, 14),
         "12 hits in 3 files (78,317 files searched, 1,204 skipped, 14 lines too complex for the "
         "pattern, 0.02 s)"},
        {progress(Phase::kIdle, 0, 0, 0, 0, 0), ""},
    };
    for (const Case& c : cases) {
        const StatusLine line = status_line(c.progress);
        // The length counts into this text, so it has to be the very string that status_text
        // gives.
        EXPECT_EQ(line.text, status_text(c.progress));
        EXPECT_EQ(line.text.substr(0, line.whole), c.whole);
    }
}

}  // namespace
