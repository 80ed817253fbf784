#include "platform/BListItem.h"

#include <algorithm>
#include <atomic>

namespace {

// Ids start at 1 so that 0 can mean "no row" in messages.
std::atomic<uint64> next_item_id{1};

}  // namespace

BListItem::BListItem(uint32 outline_level, bool expanded)
    : id_(next_item_id.fetch_add(1, std::memory_order_relaxed)),
      level_(static_cast<uint16>(std::min<uint32>(outline_level, UINT16_MAX))), expanded_(expanded)
{
}

BListItem::~BListItem() = default;
