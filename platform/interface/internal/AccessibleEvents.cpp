/*
 * Offers each event to the tap first, then passes the same object on to Qt.
 */
#include "platform/interface/internal/AccessibleEvents.h"

namespace kit_internal {
namespace {

void (*g_tap)(QAccessibleEvent*) = nullptr;  // GUI thread only

}  // namespace

bool AccessibilityListening()
{
    return g_tap != nullptr || QAccessible::isActive();
}

void SendAccessibleEvent(QAccessibleEvent& event)
{
    if (g_tap != nullptr)
        g_tap(&event);
    // Runs even with a tap set, so a tap must leave the event usable.
    QAccessible::updateAccessibility(&event);
}

void SetAccessibleEventTap(void (*tap)(QAccessibleEvent* event))
{
    g_tap = tap;
}

}  // namespace kit_internal
