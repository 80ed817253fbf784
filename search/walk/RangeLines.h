#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "search/match/HitSink.h"
#include "search/walk/TextRanges.h"

namespace trovex::walk {

// Hands on the hits of a search of ranges read as one stream (RangeSource) with the numbers
// their lines have in the file. Each range holds whole lines, so a line of the stream is one
// line of one range; the hits come in order, so the range a hit falls in only moves on.
//
// Used by the thread that scans the file; the sink and the ranges outlive it.
class RangeLines : public match::HitSink {
  public:
    RangeLines(const std::vector<TextRange>& ranges, match::HitSink& sink)
        : ranges_(ranges), sink_(sink)
    {
    }

    void OnHit(const match::TextHit& hit) override;

  private:
    const std::vector<TextRange>& ranges_;
    match::HitSink& sink_;
    size_t range_ = 0;
    int64_t range_start_ = 1;  // the stream's line that the range begins with
};

}  // namespace trovex::walk
