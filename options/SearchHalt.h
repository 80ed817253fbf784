#pragma once
// The search's end as the options window hears it: a 'halt' (kMsgSearchHalted) posted to
// `search_halt_target` with the fields "search", "truncated" and, when the start folder could not
// be opened, "unopened folder" (the directory text as it was typed).

class BLooper;
namespace trovex::run {
struct SearchEnd;
}

// Where a search's 'halt' goes: the options window, set by the application before any search
// can start. Not owned. Written while no search runs; read on the search thread.
extern BLooper* search_halt_target;

// The end handler the options window gives the search (search_end_handler): posts `end` as a
// 'halt' to search_halt_target, when one is set. Any thread.
void post_search_halt(const trovex::run::SearchEnd& end);
