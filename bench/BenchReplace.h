#pragma once
// trovex-bench's --replace and --undo-last. Threads: the bench's main thread only.

#include <string>

#include "search/edit/ReplaceBatch.h"

struct BenchReplaceRequest {
    std::string needle;
    bool regex = false;
    bool ignore_case = false;
    bool whole_word = false;
    std::string replacement;
};

// Replaces every hit of the request that the search left in the match list, with the journal in
// the program's state folder: each file with the stamp the search recorded and its hits from the
// rows (a file read again only for rows that cannot give their hit, see edit_from_rows), so that
// a file changed since the search is counted changed_since. *seconds: from the replace's start to
// its last rename. False (with a message on standard error) when the replacement text is not
// valid.
bool BenchReplaceAll(const BenchReplaceRequest& request, trovex::edit::ReplaceOutcome* outcome,
                     double* seconds);

// --undo-last: prints restored=N not_restored=K and returns the exit status.
int BenchUndoLast();
