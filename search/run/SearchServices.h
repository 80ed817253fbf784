#pragma once
// What a search takes from the program around it rather than doing itself: how its threads are
// started and how big things are freed off its thread. The options window's side gives the kit's
// (SearchThread.cpp); left empty, a search starts std::threads and frees at once, so the search
// libraries link no kit library.
//
// Threads: set before a search starts, read by its thread and workers; the starter and the hook
// are called from any of them.

#include "search/run/ThreadStarter.h"
#include "search/walk/HitBlocks.h"

namespace trovex::run {

struct SearchServices {
    ThreadStarter* threads = nullptr;  // not owned; null: default_thread_starter()
    // How the hit blocks left spare at a search's end are freed; empty: at once.
    walk::HitBlocks::FreeLater free_later;

    ThreadStarter& starter() const
    {
        return threads != nullptr ? *threads : default_thread_starter();
    }
};

}  // namespace trovex::run
