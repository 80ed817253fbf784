#include "platform/BStringItem.h"

#include <cstring>

namespace {

// The empty text, for an item whose own arena could not be had.
const RowText* EmptyText()
{
    static const struct {
        RowText header{0, 0, 0};
        char nul = '\0';
    } empty;
    return &empty.header;
}

}  // namespace

BStringItem::BStringItem(const char* text, uint32 outline_level, bool expanded)
    : BListItem(outline_level, expanded), text_(EmptyText())
{
    SetText(text);
}

BStringItem::BStringItem(const RowText* text, TextArenaRef arena, uint32 outline_level, bool expanded)
    : BListItem(outline_level, expanded), text_(text != nullptr ? text : EmptyText()), arena_(std::move(arena))
{
}

BStringItem::~BStringItem() = default;

void BStringItem::SetText(const char* text)
{
    // A new arena rather than a change in place: a widget may still be showing the old text.
    TextArenaRef arena = TextArena::Create(0);
    const RowText* stored = arena ? arena->Store({}, text != nullptr ? text : "") : nullptr;
    if (stored == nullptr)
        return;
    text_ = stored;
    arena_ = std::move(arena);
}
