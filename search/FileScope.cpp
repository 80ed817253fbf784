#include "search/FileScope.h"

#include <cstring>
#include <memory>
#include <new>

#include "search/SearchState.h"

namespace {
// The characters that separate tokens of the extension list: "*.c, *.h" holds "c" and "h".
constexpr const char* kTokenDelimiters = " .-,;:*";
}  // namespace

bool check_file_scope(const char* path)
{
    if (!search_settings.limit_scope || search_settings.scope_tokens.empty())
        return true;

    // The list is split in a private copy so the typed text stays as it is for every path.
    std::unique_ptr<char[]> scratch(new (std::nothrow) char[kFileScopeTokensSize]);
    if (!scratch)
        return true;
    strncpy(scratch.get(), search_settings.scope_tokens.c_str(), kFileScopeTokensSize - 1);
    scratch[kFileScopeTokensSize - 1] = '\0';

    const char* dot = strrchr(path, '.');
    if (dot == nullptr)
        return false;
    const char* extension = dot + 1;

    char* position = nullptr;
    for (char* token = strtok_r(scratch.get(), kTokenDelimiters, &position); token != nullptr;
         token = strtok_r(nullptr, kTokenDelimiters, &position)) {
        if (strcmp(token, extension) == 0)
            return true;
    }
    return false;
}
