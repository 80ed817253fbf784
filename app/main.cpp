#include <cstdio>

#include "app/CommandLine.h"
#include "app/HApplication.h"

// `--version` and `--help` are answered before the application is built, so they need no display.
// The kit reads the rest of the command line itself and hands the folders named on it to the
// application.
int main(int argc, char** argv)
{
    if (const std::optional<std::string> info = InfoRequestedBy(argc, argv)) {
        std::fputs(info->c_str(), stdout);
        return 0;
    }
    HApplication* app = new HApplication;
    app->Run();
    delete app;
    return 0;
}
