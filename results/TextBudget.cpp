/*
 * Works out how many bytes a row's text may take, and cuts a longer text to a window around its
 * occurrence. Both functions depend on their arguments alone.
 */
#include "results/TextBudget.h"

#include <algorithm>

namespace {

constexpr std::string_view kCut = "...";

bool is_continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

size_t text_allowance(size_t budget, size_t used, int64_t rows_left)
{
    const size_t reserve = static_cast<size_t>(std::max<int64_t>(rows_left, 1)) * kRowTextFloor;
    // Comparing before subtracting keeps the unsigned difference from wrapping; an exhausted
    // budget leaves just the floor. With budget 10000, used 1000 and 100 rows left, the reserve is
    // 4800, the spare 4200 and the allowance 48 + 65 = 113.
    const size_t spare = budget > used + reserve ? budget - used - reserve : 0;
    return kRowTextFloor + spare / kTextShareDivisor;
}

std::string shorten_around(std::string_view text, size_t mark_offset, size_t mark_length,
                           size_t limit, size_t* mark_at)
{
    // An offset past the end drops the mark, so the subtraction below cannot wrap.
    if (mark_offset > text.size())
        mark_offset = mark_length = 0;
    mark_length = std::min(mark_length, text.size() - mark_offset);
    *mark_at = mark_offset;
    if (text.size() <= limit)
        return std::string(text);

    // The kept bytes, with room for both marks; the occurrence stays whole whatever the limit.
    const size_t keep =
        std::max(mark_length, limit > 2 * kCut.size() ? limit - 2 * kCut.size() : 0);
    const size_t context = (keep - mark_length) / 2;
    // For 100 bytes, a 4-byte mark at 50 and limit 26, keep is 20 and context 8: bytes 42 to 62
    // stay, and the mark lands at 3 + 8 = 11.
    size_t from = mark_offset - std::min(context, mark_offset);
    size_t to = std::min(text.size(), from + keep);
    from = to - std::min(to, keep);  // near the end: more before the mark
    from = std::min(from, mark_offset);
    // Both ends move inwards off split UTF-8 sequences, so the text only shrinks, and they stop at
    // the mark.
    while (from > 0 && from < mark_offset && is_continuation(text[from]))
        ++from;
    while (to < text.size() && to > mark_offset + mark_length && is_continuation(text[to]))
        --to;

    std::string cut;
    cut.reserve(to - from + 2 * kCut.size());
    if (from > 0)
        cut.append(kCut);
    *mark_at = cut.size() + (mark_offset - from);
    cut.append(text.substr(from, to - from));
    if (to < text.size())
        cut.append(kCut);
    return cut;
}
