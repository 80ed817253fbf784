#pragma once
// The match list: one entry per row that a search puts into the result list, in the order the
// rows were added. For every file row, its row position in the result list is the index of its
// entry here; a file's hit entries follow its file entry.
//
// Memory: the entries of a search live in large chunks and their texts in one text arena, so a
// row costs 24 bytes plus its text and no allocation of its own. The texts of a search may
// take kTextBudget bytes in all: while plenty is left a row keeps its whole text; as the budget
// runs low, hit texts are shortened around their occurrence, with the cut mark where bytes were
// left out, so that a million dense hits still fit. Emptying the list hands everything to a
// background thread, which frees it and gives the memory back to the system.
//
// No lock: while a search runs the search thread is the only writer, and the result window's
// thread reaches entries only through rows of the result list. Two orders make that safe, and
// every caller keeps them: an entry is complete and stored before its row is added (under the
// result window's lock), and a row leaves the result list before its entry is freed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "results/MatchEntry.h"
#include "search/source/FileStamp.h"

// How many entries a search may record, file rows and hit rows together.
constexpr int32_t kMatchListCapacity = 1000000;
// How many bytes the texts of one search may take, headers included.
constexpr size_t kTextBudget = 64u << 20;

// The entries of the current search, by index. An index that holds no entry gives null.
class MatchList {
  public:
    MatchList();
    ~MatchList();
    MatchList(const MatchList&) = delete;
    MatchList& operator=(const MatchList&) = delete;

    MatchEntry* operator[](int32_t index) const;

  private:
    friend bool add_to_list(std::string_view, int64_t, bool, size_t, size_t);
    friend bool add_file_with_hits_to_list(const char*);
    // add_to_list, also for a file row known to stay (`stays`).
    static bool Append(std::string_view text, int64_t line_number, bool is_file, bool stays,
                       size_t mark_offset, size_t mark_length);
    friend void stamp_file_row(int32_t index, const trovex::source::FileStamp& stamp);
    friend trovex::source::FileStamp match_list_file_stamp(int32_t index);
    friend void remove_last_list_item();
    friend void delete_list();
    friend size_t match_list_text_bytes();
    struct Search;
    // Search thread while a search runs; replaced only while none does (delete_list).
    std::unique_ptr<Search> search_;
};

extern MatchList match_list;
extern int32_t num_items_in_list;

// Appends an entry with a copy of `text` and its row item: a file row shows the path, a hit row
// "%4d" of the line number, three spaces and the text, kept whole with any NULs it holds. True when
// appended; false (nothing appended, nothing kept) for an empty text, a path holding a NUL, a full
// list or a failed allocation.
bool add_to_list(const char* text, int64_t line_number, bool is_file);
// The same for a hit whose occurrence lies `mark_length` bytes at `mark_offset` in `text`: the
// row marks it, and a shortened text keeps it.
bool add_to_list(std::string_view text, int64_t line_number, bool is_file, size_t mark_offset,
                 size_t mark_length);
// The same as add_to_list(path, 0, true) for a file whose hits are already known, so that its
// row stays: its text is kept with the search's other texts, where it costs less than alone (a
// row dropped again would leave its text behind until the list is emptied).
bool add_file_with_hits_to_list(const char* path);
// Records the version of the file of the file row at `index` that the search read its hits from:
// one stamp per file with hits, kept beside the entries (a row stays 24 bytes). Search thread;
// `index` lies past every index stamped before.
void stamp_file_row(int32_t index, const trovex::source::FileStamp& stamp);
// The stamp recorded for the file row at `index`; not taken (size -1) when none was. Any thread:
// a stamp is complete before it is counted, and the table never moves.
trovex::source::FileStamp match_list_file_stamp(int32_t index);
// Frees the last entry and its row item, if there is one.
void remove_last_list_item();
// Frees every entry (on a background thread); the count is 0 at once. The result list must be
// empty already.
void delete_list();
// Bytes the current search's texts take, headers included (for measurements).
size_t match_list_text_bytes();
// True once the list holds as many entries as it may.
bool match_list_full();
// How many entries the list may hold now.
int32_t match_list_limit();
// Lowers how many entries the list may hold (at most kMatchListCapacity), so tests can fill it
// with a few rows; 0 restores the full capacity.
void set_match_list_limit(int32_t limit);

// Sets how many bytes the texts of a search may take (0: kTextBudget), so tests can see hit
// texts shortened with a few rows. Only while no search runs.
void set_match_list_text_budget(size_t bytes);

// The text of a hit row for `line` on line `line_number`. Exposed for tests.
std::string compose_hit_label(int64_t line_number, const char* line);
