#pragma once
// What the kit keeps about the application and its windows, reachable without a BApplication
// (tests make windows without one): the list of live windows, and the application's looper for
// the GUI to post dropped entries to.
//
// Threads: any; guarded by one internal mutex, never held while user code runs.

#include <functional>
#include <memory>
#include <vector>

#include "platform/support/SupportDefs.h"

class BMessage;
class BWindow;

namespace kit_internal {

class LooperCore;

class AppLink {
  public:
    static void AddWindow(BWindow* window);
    static void RemoveWindow(BWindow* window);
    static std::vector<BWindow*> Windows();
    static int32 CountWindows();

    // The application's looper core while a BApplication exists (else null).
    static void SetApplicationCore(std::shared_ptr<LooperCore> core);
    static std::shared_ptr<LooperCore> ApplicationCore();
    // Posts a copy of `message` to the application; false without one.
    static bool PostToApplication(const BMessage& message);

    // Called (outside the mutex, on the thread that removed it) after a window has gone; the
    // application uses it to end Run() once it is quitting and none is left.
    static void SetWindowGoneHook(std::function<void()> hook);
};

}  // namespace kit_internal
