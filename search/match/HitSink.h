#pragma once

#include "search/match/TextHit.h"

namespace trovex::match {

// Receives the occurrences a FileSearcher finds, in the order they occur. A sink that wants no
// more lowers the search's StopToken.
class HitSink {
  public:
    virtual ~HitSink() = default;
    // hit.text points into the searcher's buffer: copy what must outlive the call.
    // Must not throw.
    virtual void OnHit(const TextHit& hit) = 0;
};

}  // namespace trovex::match
