/*
 * A plain backdrop view that resizes with its parent.
 */
#include "options/HViewControl.h"

HViewControl::HViewControl(BRect frame, const char* name)
    : BView(frame, name, B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
{
    // Light peach, fully opaque.
    SetViewColor(255, 224, 192, 255);
}

HViewControl::~HViewControl() = default;
