/*
 * Looks up and adds keys by linear probing over a power-of-two array of ids, the key bytes being
 * held apart by id. Adding searches first, grows the array if needed, then appends the key and
 * takes a free slot. Insertion, lookup and growth must all probe from the same hash in the same
 * order.
 */
#include "search/ignore/LiteralTable.h"

#include <cstring>

namespace trovex::ignore {

uint64_t LiteralTable::Hash(std::string_view key)
{
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    // The length goes in first because the last word is zero-padded: without it "a" and "a\0"
    // would hash alike.
    uint64_t hash = key.size() * kMultiplier;
    const char* p = key.data();
    size_t left = key.size();
    while (left > 0) {
        uint64_t word = 0;
        const size_t take = left < 8 ? left : 8;
        memcpy(&word, p, take);
        hash = (hash ^ word) * kMultiplier;
        // Multiplying carries bits only upward, while the slot is taken from the low ones.
        hash ^= hash >> 29;
        p += take;
        left -= take;
    }
    return hash;
}

uint32_t LiteralTable::FindHashed(std::string_view key, uint64_t hash) const
{
    const size_t mask = slots_.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint32_t id = slots_[slot];
        if (id == kAbsent)
            return kAbsent;
        if (keys_[id] == key)
            return id;
    }
}

uint32_t LiteralTable::Add(std::string_view key)
{
    if (!keys_.empty()) {
        const uint32_t found = Find(key);
        if (found != kAbsent)
            return found;
    }
    // At most half full, so a probe for a missing key ends soon.
    if ((keys_.size() + 1) * 2 > slots_.size())
        Grow();
    // Grow places every key in keys_, so it must run before this one is appended, or the key would
    // get two slots.
    const auto id = static_cast<uint32_t>(keys_.size());
    keys_.emplace_back(key);
    length_mask_ |= LengthBit(key.size());
    if (!key.empty()) {
        const auto first = static_cast<unsigned char>(key.front());
        first_bytes_[first >> 6] |= uint64_t{1} << (first & 63);
    }
    const size_t mask = slots_.size() - 1;
    size_t slot = Hash(key) & mask;
    while (slots_[slot] != kAbsent)
        slot = (slot + 1) & mask;
    slots_[slot] = id;
    return id;
}

void LiteralTable::Grow()
{
    // The ninth key makes 18 > 16, so 16 slots become 32; ids stay the same.
    slots_.assign(slots_.empty() ? 16 : slots_.size() * 2, kAbsent);
    const size_t mask = slots_.size() - 1;
    for (uint32_t id = 0; id < keys_.size(); ++id) {
        size_t slot = Hash(keys_[id]) & mask;
        while (slots_[slot] != kAbsent)
            slot = (slot + 1) & mask;
        slots_[slot] = id;
    }
}

}  // namespace trovex::ignore
