/*
 * Rebuilds a folder's full path by climbing the parent links to the start folder and joining the
 * names with single slashes.
 */
#include "search/walk/WalkFolder.h"

#include <algorithm>
#include <cstring>

namespace trovex::walk {

void append_component(std::string* directory, const char* name)
{
    if (directory->empty() || directory->back() != '/')
        directory->push_back('/');
    directory->append(name);
}

std::string folder_path(const WalkFolder& folder)
{
    std::vector<const char*> names;
    const WalkFolder* at = &folder;
    for (; at->parent != nullptr; at = at->parent)
        names.push_back(at->parent->NameOf(*at->item));
    std::string path = at->start_path;
    // Names were gathered deepest first, so they are joined in reverse: "/a" with "c", "b" gives
    // "/a/b/c".
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        append_component(&path, *name);
    return path;
}

}  // namespace trovex::walk
