#pragma once
// A row that shows a line of text. The item keeps its own copy of the text, shared read-only
// with the widget that shows it, so a row costs one copy of its text however it is shown.

#include <memory>
#include <string>

#include "platform/BListItem.h"

class BStringItem : public BListItem {
  public:
    explicit BStringItem(const char* text, uint32 outline_level = 0, bool expanded = true);
    ~BStringItem() override;

    // Only while the item is in no list (a row's text does not change once shown).
    void SetText(const char* text);
    const char* Text() const { return text_->c_str(); }
    const std::shared_ptr<const std::string>& SharedText() const { return text_; }

  private:
    std::shared_ptr<const std::string> text_;
};
