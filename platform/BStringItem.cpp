#include "platform/BStringItem.h"

BStringItem::BStringItem(const char* text, uint32 outline_level, bool expanded)
    : BListItem(outline_level, expanded), text_(std::make_shared<const std::string>(text ? text : ""))
{
}

BStringItem::~BStringItem() = default;

void BStringItem::SetText(const char* text)
{
    // A new string rather than a change in place: a widget may still be showing the old one.
    text_ = std::make_shared<const std::string>(text ? text : "");
}
