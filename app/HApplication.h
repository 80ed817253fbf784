#pragma once
// The application object: allocates the search buffers, builds the result window, the directory
// chooser and the options window, takes in directories handed to the program, and tears it all
// down in order at the end.
//
// Threads: constructed, run and destroyed on the main thread; RefsReceived and QuitRequested run
// there too, inside Run().

#include <cstddef>
#include <functional>

#include "platform/appkit/BApplication.h"

class HWindowControl;

class HApplication : public BApplication {
  public:
    HApplication();
    ~HApplication() override;

    // A directory handed to the program (chosen in the chooser, dropped on a window, named on the
    // command line) becomes selected_path and is shown in the options window.
    void RefsReceived(BMessage* message) override;
    // Ends a running search, and waits for its thread, before any window is asked to close.
    bool QuitRequested() override;

    // The options window. Set once by the constructor, before the window is shown; owned by the
    // kit, which deletes it when it quits.
    HWindowControl* control_window = nullptr;

    // How the constructor allocates each buffer (an array new of `size` bytes, or null). Tests
    // replace it to make an allocation fail; an empty function restores the default.
    using BufferAllocator = std::function<char*(size_t size)>;
    static void SetBufferAllocator(BufferAllocator allocator);
};
