#pragma once

#include "search/match/HitSink.h"
#include "search/match/MatchCounters.h"
#include "search/match/SearchResult.h"
#include "search/match/StopToken.h"
#include "search/source/ByteSource.h"

namespace trovex::match {

// Searches one byte stream at a time for the occurrences of the matcher that made it, and keeps
// the buffers that takes from stream to stream. One per thread; not shared.
class FileSearcher {
  public:
    virtual ~FileSearcher() = default;

    // Reads src to its end (or a read error, or until `stop` is stopped) and calls sink.OnHit
    // for every occurrence, in order. Returns whether at least one occurrence was found, and the
    // read error that ended the stream, if one did. `stop` (not owned; may be null) is looked at
    // before every read and after every hit. On a read error the hits before it are kept, and the
    // search ends there.
    virtual SearchResult Search(source::ByteSource& src, HitSink& sink,
                                const StopToken* stop = nullptr) = 0;

    // What this searcher counted over every Search so far. Read on the searcher's thread, or
    // after it has finished.
    virtual MatchCounters counters() const { return {}; }
};

}  // namespace trovex::match
