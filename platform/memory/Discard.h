#pragma once
// Freeing big things away from the threads a user waits on. A million rows take a noticeable
// while to free; the window and GUI threads hand them over here and go on at once. One
// background thread frees what it is given, in order, and then gives the freed memory back to
// the system.

#include <functional>
#include <memory>

// Any thread. Runs `release` on the background thread; it must only free what it owns.
void DiscardLater(std::function<void()> release);

// Any thread. Deletes `thing` on the background thread.
template <class T>
void Discard(std::unique_ptr<T> thing)
{
    if (thing)
        DiscardLater([owned = std::shared_ptr<T>(std::move(thing))]() mutable { owned.reset(); });
}

// Any thread but the background one. Returns once everything handed over before the call has
// been freed and the memory given back (for measurements and tests).
void WaitForDiscards();
