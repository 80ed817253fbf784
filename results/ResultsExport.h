#pragma once
// The whole result list as grep prints it, for "Save Results…" and "Copy All": one
// `path:line:text` line per hit, in the list's order, the text as the search recorded it (without
// a Windows line end), a line with several hits once. Called on the result window's thread with the
// window locked, as every reader of the match list's entries through the list's rows is.

#include <string>

class BOutlineListView;

// Every hit of `list`, whose rows are the match list's entries.
std::string results_as_grep_lines(const BOutlineListView& list);

// Writes `text` to a new file in `folder`, named "search-results.txt" (or "search-results-2.txt"
// and so on when that name is taken), through a temporary file renamed into place, so that no
// half-written file is ever seen. True with *path set to the file written; false with *problem
// set.
bool write_results_file(const std::string& folder, const std::string& text, std::string* path,
                        std::string* problem);
