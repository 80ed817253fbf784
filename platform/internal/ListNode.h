#pragma once
// One row of an outline list's GUI-side copy. A kit thread creates the node when the row joins
// the list (or when the list's mirror is built) and hands it to the GUI thread inside a ListOp;
// from then on only the GUI thread reads or changes it. The kit keeps the node's address only as
// a name for the row in later ops (BListItem::node_), never to read it.

#include <memory>
#include <string>
#include <vector>

#include "platform/SupportDefs.h"

namespace kit_internal {

struct ListNode {
    ListNode(uint64 item_id, std::shared_ptr<const std::string> item_text, int32 row_hint, bool is_expanded)
        : id(item_id), text(std::move(item_text)), kit_row_hint(row_hint), expanded(is_expanded)
    {
    }
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    const uint64 id;                                // the item's BListItem::Id()
    const std::shared_ptr<const std::string> text;  // shared with the item, never copied
    // The item's row position when the node was made: sent back with the user's input so that
    // the kit finds the item at once while no rows above it have moved.
    const int32 kit_row_hint;

    // A child row, with what a view asks of it most: how many rows the model reports under it
    // (kept by OutlineModel). Held here, in the parent's contiguous array, so that a relayout of
    // a million rows reads memory in order instead of visiting every node.
    struct Child {
        std::unique_ptr<ListNode> node;
        int32 known_children = 0;
    };

    // GUI thread only once the node has been handed over (a snapshot is built on the kit
    // thread before it is).
    bool expanded;
    ListNode* parent = nullptr;  // not owned; the root for a top-level row, null for the root
    int32 row = 0;               // index in parent->children
    // Children from this row on are not yet told to Qt (see OutlineModel); -1 when none.
    int32 pending_from = -1;
    std::vector<Child> children;
};

}  // namespace kit_internal
