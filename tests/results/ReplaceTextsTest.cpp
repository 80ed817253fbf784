// What the result window says of a replace, from its counts.
#include <gtest/gtest.h>

#include "results/ReplaceTexts.h"

namespace {

using trovex::edit::ReplaceOutcome;
using trovex::edit::UndoOutcome;

// Wording follows each count on its own: a count of 1 takes the singular, so 1 and 1 give "1
// occurrence in 1 file".
TEST(ReplaceTextsTest, TheQuestionsCountOccurrencesAndFiles)
{
    EXPECT_EQ(replace_confirm_text(1, 1), "Replace 1 occurrence in 1 file?");
    EXPECT_EQ(replace_confirm_text(24520, 5467), "Replace 24520 occurrences in 5467 files?");
    // The threshold itself still gives an empty second text; one occurrence more gives a non-empty
    // one.
    EXPECT_EQ(replace_second_confirm_text(false, kReplaceAskAgainAbove, 3), "");
    EXPECT_NE(replace_second_confirm_text(false, kReplaceAskAgainAbove + 1, 3), "");
    // With true as first argument the second text comes even for a single occurrence in a single
    // file.
    EXPECT_NE(replace_second_confirm_text(true, 1, 1).find("will be deleted"), std::string::npos);
}

// An outcome from its counts.
ReplaceOutcome outcome(uint64_t replaced, uint64_t written, uint64_t changed, uint64_t left,
                       uint64_t not_reached,
                       std::vector<trovex::edit::ReplaceFailure> failures = {})
{
    ReplaceOutcome out;
    out.replaced = replaced;
    out.files_written = written;
    out.changed_since = changed;
    out.left_alone = left;
    out.not_reached = not_reached;
    // Derived, not passed in: 4 files not reached make the outcome cancelled, 0 leave it
    // uncancelled.
    out.cancelled = not_reached > 0;
    // Counted before the next line moves the vector away, as its size can't be relied on
    // afterwards.
    out.write_failed = failures.size();
    out.failures = std::move(failures);
    return out;
}

// The replaced part is expected even at 0, the other parts only when their count is above 0. A
// single failure is shown with its path and reason; two sharing a reason show that reason once,
// without paths.
TEST(ReplaceTextsTest, TheOutcomeNamesWhatWasNotWritten)
{
    const struct {
        ReplaceOutcome outcome;
        std::string text;
    } cases[] = {
        {outcome(5, 2, 0, 0, 0), "Replaced 5 occurrences in 2 files"},
        {outcome(1, 1, 2, 1, 0),
         "Replaced 1 occurrence in 1 file, 2 changed since the search, 1 left alone"},
        {outcome(0, 0, 0, 0, 0, {{"/t/a.c", "No space left on device"}}),
         "Replaced 0 occurrences in 0 files, 1 could not be written: /t/a.c: No space left on "
         "device"},
        {outcome(0, 0, 0, 0, 0, {{"/t/a", "Permission denied"}, {"/t/b", "Permission denied"}}),
         "Replaced 0 occurrences in 0 files, 2 could not be written: Permission denied"},
        {outcome(3, 1, 0, 0, 4), "Replaced 3 occurrences in 1 file, cancelled before 4 files"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replace_outcome_text(c.outcome), c.text);
    UndoOutcome undo;
    undo.restored = 2;
    EXPECT_EQ(undo_outcome_text(undo), "Undo Replace: restored 2 files");
    undo.restored = 1;
    // The first text, with this count not set, ends after the restored files; a count of 1 adds
    // the second part.
    undo.not_restored = 1;
    EXPECT_EQ(undo_outcome_text(undo),
              "Undo Replace: restored 1 file, 1 not restored (changed since the replace)");
}

}  // namespace
