#pragma once
// The application: the process's first looper. Its loop runs on the main thread inside Run(),
// together with the GUI's own event loop, so the GUI never waits for it.

#include <cstddef>
#include <string>

#include "platform/appkit/BLooper.h"

class BWindow;

class BApplication : public BLooper {
  public:
    // Registers the application under `signature` and makes it be_app. Only one application
    // exists at a time; it must be created on the main thread.
    explicit BApplication(const char* signature);
    ~BApplication() override;

    // Handles the application's messages on the calling (main) thread until a quit request has
    // been accepted and every window has closed. Messages posted before Run() wait for it.
    thread_id Run() override;

    // Ends Run() without asking anyone (windows still open are told to quit).
    void Quit() override;

    // Default: asks every window in turn to quit (each on its own thread); answers true once all
    // have agreed. A window that refuses keeps the application running.
    bool QuitRequested() override;

    // B_REFS_RECEIVED is handed here; the default ignores it.
    virtual void RefsReceived(BMessage* message);

    void DispatchMessage(BMessage* message, BHandler* handler) override;

    // The application's icon (PNG data, one picture per size), shown as every window's icon and
    // the alerts'. The data is copied.
    void SetIcons(const void* png16, size_t size16, const void* png32, size_t size32);

    const char* Signature() const { return signature_.c_str(); }
    int32 CountWindows() const;
    BWindow* WindowAt(int32 index) const;

    // Hands command-line entries to the application as one B_REFS_RECEIVED, the way a desktop's
    // "Open with" hands over what was opened: each argument after the program name that names
    // an existing entry becomes one entry_ref in "refs", in order; the others are ignored.
    // Nothing is posted when no argument qualifies. The first Run() of the process does this by
    // itself with the process's own arguments (read from the system, so main need not pass
    // them); tests call it directly.
    void DeliverArgumentsAsRefs(int argc, const char* const* argv);

  private:
    std::string signature_;
};

// The one application object, or null.
extern BApplication* be_app;
