#pragma once
// A row that shows a line of text. The text is stored once in a TextArena and shared, read-only,
// with the widget that paints the row. An item made from a plain string stores it in an arena
// of its own; an item made from an already stored text shares its arena with every other row
// stored there (a search's rows), which costs no allocation of the item's own.

#include "platform/BListItem.h"
#include "platform/TextArena.h"

class BStringItem : public BListItem {
  public:
    explicit BStringItem(const char* text, uint32 outline_level = 0, bool expanded = true);
    // `text` is stored in `arena`; the item keeps the arena alive.
    BStringItem(const RowText* text, TextArenaRef arena, uint32 outline_level = 0, bool expanded = true);
    ~BStringItem() override;

    // Only while the item is in no list (a row's text does not change once shown).
    void SetText(const char* text);
    const char* Text() const { return text_->Text(); }
    const RowText* StoredText() const { return text_; }
    const TextArenaRef& Arena() const { return arena_; }

  private:
    const RowText* text_;  // in arena_
    TextArenaRef arena_;
};
