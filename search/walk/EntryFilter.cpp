#include "search/walk/EntryFilter.h"

#include <dirent.h>

#include <cstring>

#include "search/walk/WalkOptions.h"

namespace trovex::walk {

EntryFilter::EntryFilter(const WalkOptions& options) : options_(options) {}

EntryFilter::Visit EntryFilter::Classify(const WalkFolder& folder, const char* name,
                                         unsigned char type, std::string* folder_path) const
{
    const bool is_folder = type == DT_DIR;
    // Without subfolders a folder is like a file that holds no line: it leaves no row, so it
    // need not be visited at all.
    if (is_folder && !options_.subdirectories)
        return Visit::kSkip;
    if (!is_folder && type != DT_REG && type != DT_LNK)
        return Visit::kSkip;  // devices, FIFOs and sockets are never opened
    if (options_.skip_filtered) {
        // A link is asked about as what it is, not as what it leads to: git does the same.
        if (name[0] == '.' || (folder.ignore && folder.ignore->Ignored(name, is_folder)))
            return Visit::kFiltered;
    }
    if (is_folder)
        return Visit::kFolder;
    const ExtensionFilter& scope = options_.scope;
    if (scope.PassesAll())
        return Visit::kFile;
    // The extension is what follows the last full stop of the whole path; only a name without
    // one needs the folders' names.
    if (strchr(name, '.') != nullptr)
        return scope.Passes(name) ? Visit::kFile : Visit::kSkip;
    if (folder_path->empty())
        *folder_path = walk::folder_path(folder);
    std::string path = *folder_path;
    append_component(&path, name);
    return scope.Passes(path) ? Visit::kFile : Visit::kSkip;
}

}  // namespace trovex::walk
