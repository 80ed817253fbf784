#include "platform/BListItem.h"

#include <atomic>

namespace {

// Ids start at 1 so that 0 can mean "no row" in messages.
std::atomic<uint64> next_item_id{1};

}  // namespace

BListItem::BListItem(uint32 outline_level, bool expanded)
    : id_(next_item_id.fetch_add(1, std::memory_order_relaxed)), level_(outline_level), expanded_(expanded)
{
}

BListItem::~BListItem() = default;
