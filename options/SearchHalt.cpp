/*
 * Packs a search's end into one message and posts it, so the target handles it on its own thread.
 */
#include "options/SearchHalt.h"

#include "platform/appkit/BLooper.h"
#include "platform/appkit/BMessage.h"
#include "search/run/SearchRun.h"
#include "search/state/SearchThread.h"

BLooper* search_halt_target = nullptr;

void post_search_halt(const trovex::run::SearchEnd& end)
{
    BMessage halt(kMsgSearchHalted);
    halt.AddInt64("search", end.search);
    halt.AddBool("truncated", end.truncated);
    if (!end.opened)
        halt.AddString("unopened folder", end.unopened_folder.c_str());
    // PostMessage queues a copy, so the local may go.
    if (search_halt_target != nullptr)
        search_halt_target->PostMessage(&halt);
}
