#pragma once
// What the result window says about a replace: its questions before it writes, the status line
// while it writes, and what it did. Pure functions of counts and outcomes.

#include <cstdint>
#include <string>

#include "search/edit/ReplaceBatch.h"
#include "search/edit/ReplaceJournal.h"

// More occurrences than this ask once more before they are written.
constexpr uint64_t kReplaceAskAgainAbove = 10000;

// "Replace 3 occurrences in 2 files?"
std::string replace_confirm_text(uint64_t occurrences, uint64_t files);
// The second question, for a replacement that deletes the hits or changes very many of them;
// empty when none is to be asked.
std::string replace_second_confirm_text(bool deletes, uint64_t occurrences, uint64_t files);
// The status line while a batch writes: "Replacing: 3 of 10 files…".
std::string replace_progress_text(uint64_t files_done, uint64_t files_total);
// "Replaced 5 occurrences in 2 files", with what was not written where it applies.
std::string replace_outcome_text(const trovex::edit::ReplaceOutcome& outcome);
// The status line while an undo runs, and what it did.
std::string undo_progress_text();
std::string undo_outcome_text(const trovex::edit::UndoOutcome& outcome);
// "1 file", "2 files".
std::string counted(uint64_t count, const char* one, const char* many);
