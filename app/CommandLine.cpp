/*
 * Scans the arguments in order and returns the finished text for the first option it recognises,
 * leaving the printing and the exit to the caller.
 */
#include "app/CommandLine.h"

#include <string_view>

#include "app/Version.h"

namespace {

std::string version_text()
{
    return std::string("trovex ") + kTrovexVersion + "\n";
}

std::string help_text()
{
    return "Usage: trovex [FOLDER]\n"
           "Searches the files of a source tree for a string, in a window.\n"
           "A folder named becomes the start folder of the search.\n"
           "\n"
           "  --help     print this help and exit\n"
           "  --version  print the version and exit\n";
}

}  // namespace

std::optional<std::string> InfoRequestedBy(int argc, const char* const* argv)
{
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string_view arg = argv[i];
        // With `-- --help` the loop stops at i = 1, so the `--help` after it is never compared.
        if (arg == "--")
            break;
        if (arg == "--version")
            return version_text();
        if (arg == "--help")
            return help_text();
    }
    return std::nullopt;
}
