/*
 * Stores a row's expanded state and outline level, capped at 65535.
 */
#include "platform/interface/BListItem.h"

#include <algorithm>

BListItem::BListItem(uint32 outline_level, bool expanded)
    : level_(static_cast<uint16>(std::min<uint32>(outline_level, UINT16_MAX))), expanded_(expanded)
{
}
