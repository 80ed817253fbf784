#pragma once
// Which files a search scans: with the extension limit on and a list typed, only those whose
// extension (the text after the last full stop of the whole path) is one of the list's tokens.

// True when the entry at `path` is to be scanned by the options as the window holds them
// (htvx_limit_file_scope_flag and file_scope_tokens as typed, which it leaves unchanged). A
// search asks its own ExtensionFilter, split once when it starts, and reads no global.
bool check_file_scope(const char* path);
