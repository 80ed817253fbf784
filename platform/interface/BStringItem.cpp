#include "platform/interface/BStringItem.h"

BStringItem::BStringItem(const char* text, uint32 outline_level, bool expanded)
    : BListItem(outline_level, expanded)
{
    SetText(text);
}

BStringItem::BStringItem(const RowText* text, TextArenaRef own, uint32 outline_level, bool expanded)
    : BListItem(outline_level, expanded)
{
    row_text_ = text;
    // An item whose text is stored alone holds one reference to its arena, given back by
    // DropOwnText.
    if (row_text_ != nullptr && row_text_->alone)
        (own.get() == TextArena::OwnerOf(row_text_) ? own
                                                    : TextArenaRef(TextArena::OwnerOf(row_text_)))
            .release();
}

BStringItem::~BStringItem()
{
    DropOwnText();
}

void BStringItem::DropOwnText()
{
    if (row_text_ != nullptr && row_text_->alone)
        TextArenaRef::Adopt(TextArena::OwnerOf(row_text_));  // and let go of it
}

void BStringItem::SetText(const char* text)
{
    // A new text rather than a change in place: a widget may still be showing the old one, and
    // keeps it alive through its own reference to the old arena.
    const RowText* stored = nullptr;
    TextArenaRef arena = TextArena::CreateFor(text != nullptr ? text : "", &stored);
    if (stored == nullptr)
        return;
    DropOwnText();
    row_text_ = stored;
    arena.release();  // the item's reference, given back by DropOwnText
}
