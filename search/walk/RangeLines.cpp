/*
 * Maps stream line numbers to file lines before handing hits on.
 */
#include "search/walk/RangeLines.h"

namespace trovex::walk {

void RangeLines::OnHit(const match::TextHit& hit)
{
    while (range_ + 1 < ranges_.size() && hit.line_number - range_start_ >= ranges_[range_].lines) {
        range_start_ += ranges_[range_].lines;
        ++range_;
    }
    match::TextHit shifted = hit;
    if (range_ < ranges_.size())
        shifted.line_number = ranges_[range_].first_line + (hit.line_number - range_start_);
    sink_.OnHit(shifted);
}

}  // namespace trovex::walk
