#pragma once

#include "search/match/TextHit.h"

namespace trovex::match {

// Receives the occurrences a FileSearcher finds, in the order they occur.
class HitSink {
  public:
    virtual ~HitSink() = default;
    // hit.text points into the searcher's buffer: copy what must outlive the call.
    // Must not throw.
    virtual void OnHit(const TextHit& hit) = 0;
    // True once the sink wants no more hits: the searcher then ends the search wherever it
    // would notice a stop (after every hit and before every read). Must not throw.
    virtual bool Done() const { return false; }
};

}  // namespace trovex::match
