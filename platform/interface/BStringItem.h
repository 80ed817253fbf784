#pragma once
// A row that shows a line of text. The text is stored once in a TextArena and shared, read-only,
// with the widget that paints the row. An item made from a plain string stores it alone, in an
// arena of its own that the item keeps; an item made from an already stored text (a search's
// rows, all in one arena) costs no allocation and no reference of its own.

#include "platform/interface/BListItem.h"
#include "platform/text/TextArena.h"

class BStringItem : public BListItem {
  public:
    explicit BStringItem(const char* text, uint32 outline_level = 0, bool expanded = true);
    // `text` is stored in an arena that outlives the item, or alone in `own` (the arena CreateFor
    // made for it), which the item then keeps.
    BStringItem(const RowText* text, TextArenaRef own, uint32 outline_level, bool expanded);
    ~BStringItem();

    // Only while the item is in no list (a row's text does not change once shown).
    void SetText(const char* text);
    const char* Text() const { return row_text_ != nullptr ? row_text_->Text() : ""; }
    // Null for the empty text of an item whose own arena could not be had.
    const RowText* StoredText() const { return row_text_; }

  private:
    // When the row's text is stored alone, the item holds a reference to its arena.
    void DropOwnText();
};
