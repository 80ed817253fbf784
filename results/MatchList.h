#pragma once
// The match list: one entry per row that a search puts into the result list, in the order the
// rows were added. For every file row, its row position in the result list is the index of its
// entry here; a file's hit entries follow its file entry.
//
// No lock: while a search runs the search thread is the only writer, and the result window's
// thread reaches entries only through rows of the result list. Two orders make that safe, and
// every caller keeps them: an entry is complete and stored before its row is added (under the
// result window's lock), and a row leaves the result list before its entry is freed.

#include <cstdint>
#include <string>

#include "results/MatchEntry.h"

// How many entries a search may record, file rows and hit rows together.
constexpr int32_t kMatchListCapacity = 1000000;

// Slots 0 to num_items_in_list - 1 are in use; the others are null.
extern MatchEntry* match_list[kMatchListCapacity];
extern int32_t num_items_in_list;

// Appends an entry with a copy of `text` and its row item: a file row shows the path, a hit row
// "%4d" of the line number, three spaces and the text. True when appended; false (nothing
// appended, nothing kept) for an empty text, a full list or a failed allocation.
bool add_to_list(const char* text, int64_t line_number, bool is_file);
// Frees the last entry and its row item, if there is one.
void remove_last_list_item();
// Frees every entry; the count is 0 afterwards. The result list must be empty already.
void delete_list();
// True once the list holds as many entries as it may.
bool match_list_full();
// How many entries the list may hold now.
int32_t match_list_limit();
// Lowers how many entries the list may hold (at most kMatchListCapacity), so tests can fill it
// with a few rows; 0 restores the full capacity.
void set_match_list_limit(int32_t limit);

// The text of a hit row for `line` on line `line_number`. Exposed for tests.
std::string compose_hit_label(int64_t line_number, const char* line);
