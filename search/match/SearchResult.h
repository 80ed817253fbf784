#pragma once

namespace trovex::match {

// What searching one stream came to. A plain value, returned by FileSearcher::Search and owned by
// its caller.
struct SearchResult {
    bool found = false;  // at least one occurrence was found (and handed to the sink)
    // The errno of the read that failed, when the stream ended on a read error; 0 when it was read
    // to its end or the search was stopped. The hits before the error were handed on.
    int read_error = 0;
};

}  // namespace trovex::match
