/*
 * Builds an ExtensionFilter from the window's current globals on each call and asks it about one
 * path.
 */
#include "search/state/FileScope.h"

#include <cstring>
#include <string_view>

#include "search/state/SearchState.h"
#include "search/walk/ExtensionFilter.h"

using namespace trovex::walk;

bool check_file_scope(const char* path)
{
    // strnlen stops at the last byte but one, so a list without a terminator is not read past its
    // buffer; a null buffer counts as an empty list.
    const std::string_view list =
        file_scope_tokens != nullptr
            ? std::string_view(file_scope_tokens,
                               strnlen(file_scope_tokens, kFileScopeTokensSize - 1))
            : std::string_view();
    return ExtensionFilter(htvx_limit_file_scope_flag, list).Passes(path);
}
