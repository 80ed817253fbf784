/*
 * Splits the typed extension list into tokens once, then answers for a path by comparing its
 * extension with the tokens byte for byte, so case matters.
 */
#include "search/walk/ExtensionFilter.h"

#include <algorithm>

namespace trovex::walk {

namespace {
// The characters that separate tokens of the extension list.
constexpr std::string_view kTokenDelimiters = " .-,;:*";
}  // namespace

ExtensionFilter::ExtensionFilter(bool limit, std::string_view list)
    : limited_(limit && !list.empty())
{
    if (!limited_)
        return;
    size_t at = 0;
    while ((at = list.find_first_not_of(kTokenDelimiters, at)) != std::string_view::npos) {
        // The last token may have no delimiter after it; npos is then brought down to the list's
        // end.
        const size_t end = std::min(list.find_first_of(kTokenDelimiters, at), list.size());
        tokens_.emplace_back(list.substr(at, end - at));
        at = end;
    }
}

bool ExtensionFilter::Passes(std::string_view path) const
{
    if (!limited_)
        return true;
    // For "lib.d/readme" this finds the folder's full stop, so the extension is "d/readme".
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view extension = path.substr(dot + 1);
    return std::find(tokens_.begin(), tokens_.end(), extension) != tokens_.end();
}

}  // namespace trovex::walk
