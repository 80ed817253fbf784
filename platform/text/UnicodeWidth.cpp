#include "platform/text/UnicodeWidth.h"

#include <algorithm>
#include <iterator>

#include "platform/text/UnicodeWidthTable.h"

namespace {

template <size_t N>
bool in_ranges(const unicode_width_table::CodeRange (&ranges)[N], char32_t code)
{
    // The first range that ends at or after `code`; it holds `code` when it starts at or before.
    const auto* range = std::lower_bound(
        std::begin(ranges), std::end(ranges), code,
        [](const unicode_width_table::CodeRange& r, char32_t c) { return r.last < c; });
    return range != std::end(ranges) && range->first <= code;
}

}  // namespace

int unicode_columns(char32_t code)
{
    // Neither table has a code point below the first combining mark, U+0300.
    if (code < 0x300)
        return 1;
    if (in_ranges(unicode_width_table::kCombining, code))
        return 0;
    return in_ranges(unicode_width_table::kWide, code) ? 2 : 1;
}
