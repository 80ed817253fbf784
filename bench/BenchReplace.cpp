/*
 * Turns the rows a search left in the match list into one edit per file, runs them as a single
 * journaled batch, and can undo the last batch. The matcher and replacement are prepared first,
 * then the rows are grouped and replaced. Both functions open the journal in the same default
 * state folder, which is how an undo finds what an earlier run recorded.
 */
#include "BenchReplace.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "results/MatchList.h"
#include "results/RowEdits.h"

#include "search/edit/ReplaceJournal.h"
#include "search/edit/Replacement.h"
#include "search/match/LiteralMatcher.h"
#include "search/match/RegexMatcher.h"

using namespace trovex;

bool BenchReplaceAll(const BenchReplaceRequest& request, edit::ReplaceOutcome* outcome,
                     double* seconds)
{
    std::unique_ptr<match::Matcher> matcher;
    std::unique_ptr<edit::Replacement> replacement;
    if (request.regex) {
        auto regex = match::RegexMatcher::Compile(
            request.needle, {request.ignore_case, request.whole_word}, nullptr);
        edit::ReplacementError error;
        replacement =
            regex ? edit::Replacement::ForRegex(request.replacement, *regex, &error) : nullptr;
        if (!replacement) {
            fprintf(stderr, "invalid replacement: %s at offset %zu\n", error.message.c_str(),
                    error.offset);
            return false;
        }
        // Handed over only now, because ForRegex above needs the compiled pattern.
        matcher = std::move(regex);
    } else {
        matcher = std::make_unique<match::LiteralMatcher>(request.needle, request.ignore_case, 0,
                                                          request.whole_word);
        replacement = edit::Replacement::Literal(request.replacement);
    }
    // Preparing the pattern and replacement is not timed; building the edits from the rows is.
    const auto start = std::chrono::steady_clock::now();
    const std::unique_ptr<match::FileSearcher> searcher = matcher->NewSearcher();
    std::vector<edit::FileEdit> edits;
    // A file row takes the hit rows after it, up to the next file row: for file, hit, hit, file,
    // hit the groups are row 0 with 1 and 2, then row 3 with 4. Hit rows with no file row before
    // them form a group that the check below drops.
    for (int32_t row = 0; row < num_items_in_list;) {
        const int32_t file_row = row++;
        std::vector<int32_t> hit_rows;
        while (row < num_items_in_list && !match_list[row]->is_file())
            hit_rows.push_back(row++);
        if (match_list[file_row]->is_file())
            edits.push_back(edit_from_rows(file_row, hit_rows, *searcher));
    }
    edit::ReplaceJournal journal(edit::ReplaceJournal::DefaultStateFolder());
    *outcome = edit::ReplaceBatch(*replacement, &journal, edit::BatchOptions::FromEnvironment())
                   .Run(edits, {});
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return true;
}

int BenchUndoLast()
{
    edit::ReplaceJournal journal(edit::ReplaceJournal::DefaultStateFolder());
    // Recovery comes first, so that what a killed batch left behind is dealt with before the undo.
    journal.Recover();
    const edit::UndoOutcome undo = journal.UndoLast();
    for (const edit::ReplaceFailure& failure : undo.failures) {
        fprintf(stderr, "not restored: %s: %s\n", failure.path.c_str(), failure.reason.c_str());
    }
    fprintf(stderr, "restored=%llu not_restored=%llu\n",
            static_cast<unsigned long long>(undo.restored),
            static_cast<unsigned long long>(undo.not_restored));
    // Only failures count: restored=0 with nothing left unrestored also exits with 0.
    return undo.not_restored == 0 && undo.failures.empty() ? 0 : 1;
}
