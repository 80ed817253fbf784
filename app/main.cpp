#include "app/HApplication.h"

// The kit hands folders named on the command line to the application by itself, so main takes
// no arguments of its own.
int main()
{
    HApplication* app = new HApplication;
    app->Run();
    delete app;
    return 0;
}
