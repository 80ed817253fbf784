#pragma once
// Starting a search and running it, as the options window asks: thin functions over the latest
// SearchRun. Start_TVX builds the search's job from the shared state and starts the run, whose
// thread walks the start directory depth first and tells the window's end handler (which posts
// 'halt') when it is done. Workers
// list folders and scan files ahead of it; the search thread alone changes the rows, in the walk's
// order, through `search_report`.
//
// One search at a time: Start_TVX first stops any earlier search thread and waits for its end, so
// no earlier thread can touch the lists of the new search. Each search has a number; its 'halt'
// carries it in the field "search", so a late 'halt' of an earlier search is told apart.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/support/SupportDefs.h"
#include "search/run/SearchProgress.h"

namespace trovex::run {
class SearchReport;
struct SearchEnd;
}  // namespace trovex::run

// 'halt': the search is over. Posted by the search thread (with "search", "truncated" and, when
// its start folder could not be opened, "unopened folder": the directory text as it was typed)
// and by the options window to itself on "Cancel" (without fields).
constexpr uint32 kMsgSearchHalted = 'halt';

// Told on the search thread how each search ended: the options window's side posts 'halt'
// (post_search_halt, options/SearchHalt.h). Set before any search starts; each search keeps the
// handler it started with. Null: nobody is told.
using SearchEndHandler = void (*)(const trovex::run::SearchEnd& end);
extern SearchEndHandler search_end_handler;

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

// The search thread's function: runs `run` (the SearchRun that Start_TVX started) to its end.
int32 search_thread(void* run);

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
// Whether searches from the next on read through the index of the tree searched before and have
// it built once they end: on by default (TROVEX_INDEX=0 turns the index off for the whole
// program whatever this says; TROVEX_INDEX_MB caps its memory).
void set_search_index(bool on);
// At the program's start, with the index on: has the cached index of `folder` (the folder the
// options window opens with) read and checked in the background, so that the first search of it
// is as quick as a repeated one. Any thread; returns at once.
void preload_search_index(const std::string& folder, bool skip_filtered);
