#pragma once
// Starting a search and running it: Start_TVX prepares the shared state and spawns the search
// thread, which walks the start directory depth first and posts 'halt' when it is done. Workers
// list folders and scan files ahead of it; the search thread alone changes the rows, in the walk's
// order, through `search_report`.
//
// One search at a time: Start_TVX first stops any earlier search thread and waits for its end, so
// no earlier thread can touch the lists of the new search. Each search has a number; its 'halt'
// carries it in the field "search", so a late 'halt' of an earlier search is told apart.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/support/OS.h"
#include "search/run/SearchProgress.h"

class BLooper;
namespace trovex::run {
class SearchReport;
}

// 'halt': the search is over. Posted by the search thread (with "search", "truncated" and, when
// its start folder could not be opened, "unopened folder": the directory text as it was typed)
// and by the options window to itself on "Cancel" (without fields).
constexpr uint32 kMsgSearchHalted = 'halt';

// Where the search thread posts its 'halt': the options window, set by the application before
// any search can start. Not owned.
extern BLooper* search_halt_target;

// Where the search thread records files and hits: the match list and the result rows, set by the
// application before any search can start. Not owned.
extern trovex::run::SearchReport* search_report;

// Starts a search of `directory`. Called on the options window's thread. Returns false, having
// started nothing (search_in_progress_flag is clear and no 'halt' will come), when a buffer or
// the report is missing, memory is short or no thread could be made. The search reads only the
// SearchJob that Start_TVX builds from the window's state, never the globals themselves.
bool Start_TVX(const char* directory);

// Lowers search_string in place ("C" locale ASCII) when ignore case is on and it is a literal.
void adjust_search_string_case();

// The search thread's function.
int32 search_thread(void* data);

// Lowers the stop flag and waits until the search thread, if one runs, has ended. Safe to call
// from any thread but the search thread, at any time, any number of times.
void stop_search_and_wait();

// The number of the most recently started search (0 before the first).
int64_t current_search_number();

// Progress of the most recent search, cheap to ask from any thread while it runs: the regular
// files opened and read (entries that are no regular file, or that could not be opened, are not
// counted), the hit rows handed to the report, the files and folders that could not be opened,
// and the folder the rows have reached.
int64_t files_searched();

// A copy of the most recent search's counts and phase, consistent within one search. Any thread.
trovex::run::SearchProgress search_progress();

// How many workers scan beside the search thread, from the next search on; below 0 (the default)
// for one fewer than the processors the process may run on, 0 for the search thread alone.
void set_search_workers(int workers);
// How many bytes of listings and hits the workers may hold ahead of the search thread, from the
// next search on; 0 (the default) for 8 MiB.
void set_search_ahead_cap(size_t bytes);
