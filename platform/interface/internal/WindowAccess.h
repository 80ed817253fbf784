#pragma once
// The kit's private way into a window from the mirror machinery (the window's own class keeps
// these members private).

#include "platform/support/SupportDefs.h"

class BLooper;
class BMessage;

namespace kit_internal {

class WindowAccess {
  public:
    // On the window's thread, locked (run as a looper task): hands input from a mirror to the
    // window itself or to the view whose slot token it names. Input for a view that has left the
    // window meanwhile is dropped.
    static void DeliverInput(BLooper* looper, uint64 token, BMessage* input);
};

}  // namespace kit_internal
