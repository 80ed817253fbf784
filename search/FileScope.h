#pragma once
// Which files a search scans: with the extension limit on and a list typed, only those whose
// extension (the text after the last full stop of the whole path) is one of the list's tokens.

// True when the entry at `path` is to be scanned, by the running search's settings (the limit
// flag and the list as typed, search_settings). Called by the search thread and its workers at
// once: it only reads search_settings, which no one writes while a search runs, and splits the
// list in a copy of its own.
bool check_file_scope(const char* path);
