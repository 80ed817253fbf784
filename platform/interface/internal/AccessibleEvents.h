#pragma once
// The one way the kit's widgets tell assistive tools of a change: SendAccessibleEvent hands the
// event to Qt's accessibility when a tool listens, and to a tap when one is set (the kit's seam
// for tests, which see the events a screen reader would get even where no platform bridge runs,
// as under the offscreen platform). GUI thread only.

#include <QAccessible>

namespace kit_internal {

// True when an event would reach anyone: a tool (Qt's accessibility is active) or the tap.
bool AccessibilityListening();
void SendAccessibleEvent(QAccessibleEvent& event);
// Sets the tap (null: none).
void SetAccessibleEventTap(void (*tap)(QAccessibleEvent* event));

}  // namespace kit_internal
