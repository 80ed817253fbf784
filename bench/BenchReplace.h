#pragma once
// trovex-bench's --replace and --undo-last. Threads: the bench's main thread only.

#include <string>
#include <vector>

#include "search/edit/ReplaceBatch.h"

struct BenchReplaceRequest {
    std::string needle;
    bool regex = false;
    bool ignore_case = false;
    bool whole_word = false;
    std::string replacement;
};

// Replaces every hit of the request in `files` (the file rows of the search), with the journal
// in the program's state folder. Each file is read again for its hits and stamp, since the rows
// keep neither columns nor whole texts. *seconds: from the replace's start to its last rename.
// False (with a message on standard error) when the replacement text is not valid.
bool BenchReplaceAll(const BenchReplaceRequest& request, const std::vector<std::string>& files,
                     trovex::edit::ReplaceOutcome* outcome, double* seconds);

// --undo-last: prints restored=N not_restored=K and returns the exit status.
int BenchUndoLast();
