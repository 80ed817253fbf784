#pragma once
// A change of an outline list, queued by the kit (window thread, list locked) for the GUI copy.
// Ops apply on the GUI thread in the order they were queued, so when an op applies the GUI copy
// holds exactly the rows the kit's list held when it queued it: an op names its row by the row
// position it had then.
//
// A streaming search queues an op or two a row, so an op is kept to 24 bytes: the fields only
// some kinds use share their place.

#include <cstring>
#include <utility>

#include "platform/support/SupportDefs.h"
#include "platform/text/TextArena.h"

namespace kit_internal {

struct ListOp {
    enum class Kind : uint8 {
        kInsert,          // a row (`text`, `level`, `flag` expanded, `serial`) comes in at `row`
        kRemove,          // the row at `row` and every row under it leave the list
        kSetExpanded,     // the row at `row` shows (flag) or hides the rows under it
        kSelectOnly,      // the selection becomes the row at `row` alone (-1: nothing)
        kAddToSelection,  // the row at `row` is selected too
        kClear,           // every row leaves the list, which takes `epoch` as its new epoch
        kKeepText,        // rows inserted from now on show texts stored in the arena kept
        kSetChecked,      // the row at `row` shows checked (flag) or unchecked
    };

    explicit ListOp(Kind op_kind) : kind(op_kind) {}
    // An op that keeps `arena`'s texts alive for the GUI copy; it holds the reference until
    // TakeKeep, or lets go of it when it is dropped unapplied.
    static ListOp KeepText(TextArenaRef arena)
    {
        ListOp op(Kind::kKeepText);
        op.keep = arena.release();
        return op;
    }

    ListOp(ListOp&& other) noexcept { *this = std::move(other); }
    ListOp& operator=(ListOp&& other) noexcept
    {
        if (this != &other) {
            DropKeep();
            kind = other.kind;
            flag = other.flag;
            level = other.level;
            row = other.row;
            // Whichever of the shared fields is in use.
            std::memcpy(&serial, &other.serial, sizeof(serial));
            std::memcpy(&text, &other.text, sizeof(text));
            if (other.kind == Kind::kKeepText)
                other.keep = nullptr;
        }
        return *this;
    }
    ListOp(const ListOp&) = delete;
    ListOp& operator=(const ListOp&) = delete;
    ~ListOp() { DropKeep(); }

    // kKeepText: the arena's reference, handed over once.
    TextArenaRef TakeKeep()
    {
        return TextArenaRef::Adopt(kind == Kind::kKeepText ? std::exchange(keep, nullptr)
                                                           : nullptr);
    }

    Kind kind = Kind::kInsert;
    bool flag = false;
    uint16 level = 0;
    int32 row = -1;
    union {
        uint32 serial = 0;  // kInsert
        uint32 epoch;       // kClear
    };
    union {
        const RowText* text = nullptr;  // kInsert; lives as long as the arena the GUI keeps
        // Selection ops that answer the user's own input: the number of that input. The GUI
        // skips such an answer when the user has already selected again since (0: the kit's own).
        uint64 echo_of;
        TextArena* keep;  // kKeepText: one reference, owned by the op (KeepText, TakeKeep)
    };

  private:
    void DropKeep()
    {
        if (kind == Kind::kKeepText)
            TextArenaRef::Adopt(std::exchange(keep, nullptr));
    }
};

static_assert(sizeof(ListOp) <= 24, "a queued op stays small: a search queues one a row");

}  // namespace kit_internal
