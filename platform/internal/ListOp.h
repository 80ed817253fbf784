#pragma once
// A change of an outline list, queued by the kit (window thread, list locked) for the GUI copy.
// Ops apply on the GUI thread in the order they were queued. Nodes are named by address: a node
// named in an op is alive when the op applies, because only an earlier op can remove it.

#include <memory>

#include "platform/internal/ListNode.h"

namespace kit_internal {

struct ListOp {
    enum class Kind : uint8 {
        kAppend,       // `node` (owned by the op until applied) becomes the last child of `target`
                       // (null: the last top-level row)
        kRemove,       // `target` and every row under it leave the list
        kSetExpanded,  // `target` shows (flag) or hides the rows under it
        kSelectOnly,   // the selection becomes `target` alone (null: nothing)
        kAddToSelection,
        kClear,        // every row leaves the list
    };

    explicit ListOp(Kind op_kind) : kind(op_kind) {}

    Kind kind;
    bool flag = false;
    // For selection ops that answer the user's own input: the number of that input. The GUI
    // skips such an answer when the user has already selected again since (0: the kit's own).
    uint64 echo_of = 0;
    ListNode* target = nullptr;
    std::unique_ptr<ListNode> node;
};

}  // namespace kit_internal
