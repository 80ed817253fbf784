#pragma once
// A change of an outline list, queued by the kit (window thread, list locked) for the GUI copy.
// Ops apply on the GUI thread in the order they were queued, so when an op applies the GUI copy
// holds exactly the rows the kit's list held when it queued it: an op names its row by the row
// position it had then.

#include "platform/SupportDefs.h"
#include "platform/TextArena.h"

namespace kit_internal {

struct ListOp {
    enum class Kind : uint8 {
        kInsert,          // a row (`text`, `level`, `flag` expanded, `serial`) comes in at `row`
        kRemove,          // the row at `row` and every row under it leave the list
        kSetExpanded,     // the row at `row` shows (flag) or hides the rows under it
        kSelectOnly,      // the selection becomes the row at `row` alone (-1: nothing)
        kAddToSelection,  // the row at `row` is selected too
        kClear,           // every row leaves the list, which takes `epoch` as its new epoch
        kKeepText,        // rows inserted from now on show texts stored in `keep`
    };

    explicit ListOp(Kind op_kind) : kind(op_kind) {}

    Kind kind;
    bool flag = false;
    uint16 level = 0;
    int32 row = -1;
    uint32 serial = 0;
    uint32 epoch = 0;
    const RowText* text = nullptr;  // lives as long as the arena the GUI keeps for it
    // For selection ops that answer the user's own input: the number of that input. The GUI
    // skips such an answer when the user has already selected again since (0: the kit's own).
    uint64 echo_of = 0;
    TextArenaRef keep;
};

}  // namespace kit_internal
