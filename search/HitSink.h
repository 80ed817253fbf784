#pragma once

#include "search/TextHit.h"

// Receives the occurrences TextSearcher finds, in the order they occur.
class HitSink {
  public:
    virtual ~HitSink() = default;
    // hit.text points into the searcher's buffer: copy what must outlive the call.
    // Must not throw.
    virtual void OnHit(const TextHit& hit) = 0;
};
