/*
 * Turns counts and outcomes into the sentences the result window shows before, during and after a
 * replace or undo. Counts with a noun go through counted and the reasons of failed files through
 * failure_reason, so a replace and an undo word them alike. Nothing is stored between calls.
 */
#include "results/ReplaceTexts.h"

#include <algorithm>

using trovex::edit::ReplaceFailure;
using trovex::edit::ReplaceOutcome;
using trovex::edit::UndoOutcome;

namespace {

// The failures' reason: the one reason when they share it, the first one and "…" otherwise.
std::string failure_reason(const std::vector<ReplaceFailure>& failures)
{
    if (failures.empty())
        return "unknown error";
    const std::string& first = failures.front().reason;
    const bool same = std::all_of(failures.begin(), failures.end(),
                                  [&](const ReplaceFailure& f) { return f.reason == first; });
    // Only a lone failure names its path: a.txt with the reason "disk full" gives "a.txt: disk
    // full", two files with that reason give just "disk full".
    if (same && failures.size() == 1)
        return failures.front().path + ": " + first;
    return same ? first : first + " (and other reasons)";
}

}  // namespace

std::string counted(uint64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string replace_confirm_text(uint64_t occurrences, uint64_t files)
{
    return "Replace " + counted(occurrences, "occurrence", "occurrences") + " in " +
           counted(files, "file", "files") + "?";
}

std::string replace_second_confirm_text(bool deletes, uint64_t occurrences, uint64_t files)
{
    const std::string what = counted(occurrences, "occurrence", "occurrences") + " in " +
                             counted(files, "file", "files");
    // Deletion is tested first, so an empty replacement of 20000 hits asks about deleting, not
    // about the number.
    if (deletes)
        return "The replacement is empty: " + what +
               " will be deleted. Delete them? Undo Replace can put them back.";
    // Exactly 10000 occurrences do not ask again; 10001 do.
    if (occurrences > kReplaceAskAgainAbove)
        return "This changes " + what + ". Are you sure? Undo Replace can put them back.";
    return {};
}

std::string replace_progress_text(uint64_t files_done, uint64_t files_total)
{
    return "Replacing: " + std::to_string(files_done) + " of " +
           counted(files_total, "file", "files") + "\u2026 (Escape cancels)";
}

std::string replace_outcome_text(const ReplaceOutcome& outcome)
{
    // These two counts appear even when zero; the parts below are added only when they apply.
    std::string text = "Replaced " + counted(outcome.replaced, "occurrence", "occurrences") +
                       " in " + counted(outcome.files_written, "file", "files");
    if (outcome.changed_since > 0)
        text += ", " + std::to_string(outcome.changed_since) + " changed since the search";
    if (outcome.left_alone > 0)
        text += ", " + std::to_string(outcome.left_alone) + " left alone";
    // Either sign is enough: a cancel that left no file out still reads "cancelled before 0
    // files".
    if (outcome.cancelled || outcome.not_reached > 0)
        text += ", cancelled before " + counted(outcome.not_reached, "file", "files");
    if (outcome.write_failed > 0)
        text += ", " + std::to_string(outcome.write_failed) +
                " could not be written: " + failure_reason(outcome.failures);
    return text;
}

std::string undo_progress_text()
{
    return "Undoing the last replace\u2026";
}

std::string undo_outcome_text(const UndoOutcome& outcome)
{
    std::string text = "Undo Replace: restored " + counted(outcome.restored, "file", "files");
    if (outcome.not_restored > 0) {
        text += ", " + std::to_string(outcome.not_restored) + " not restored";
        // With no failure listed, the files not restored are put down to a change since the
        // replace.
        if (!outcome.failures.empty())
            text += ": " + failure_reason(outcome.failures);
        else
            text += " (changed since the replace)";
    }
    return text;
}
