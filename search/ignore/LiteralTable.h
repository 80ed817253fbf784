#pragma once
// A set of byte strings, each given a dense id in the order first added, looked up far more
// often than changed. Open addressing on a cheap word-at-a-time hash, and masks of the key
// lengths and first bytes present so most misses are answered without hashing: it is asked once or
// twice per directory entry of a walk, per rule file in force.
//
// Built by one thread; once built it is only read, and then any number of threads may call
// Find at once.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trovex::ignore {

class LiteralTable {
  public:
    static constexpr uint32_t kAbsent = UINT32_MAX;

    // The key's id: a new one (the count so far) if it was not in the table.
    uint32_t Add(std::string_view key);
    // The key's id, or kAbsent.
    uint32_t Find(std::string_view key) const
    {
        if (keys_.empty() || !(length_mask_ & LengthBit(key.size())) ||
            (!key.empty() && !HasFirstByte(static_cast<unsigned char>(key.front()))))
            return kAbsent;
        return FindHashed(key, Hash(key));
    }
    size_t size() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }

  private:
    static uint64_t LengthBit(size_t length) { return uint64_t{1} << (length < 63 ? length : 63); }
    bool HasFirstByte(unsigned char c) const { return (first_bytes_[c >> 6] >> (c & 63)) & 1; }
    static uint64_t Hash(std::string_view key);
    uint32_t FindHashed(std::string_view key, uint64_t hash) const;
    void Grow();

    std::vector<std::string> keys_;  // by id
    std::vector<uint32_t> slots_;    // ids, kAbsent where empty; a power of two in size
    uint64_t length_mask_ = 0;       // bit n: a key of length n (63: of 63 or more)
    uint64_t first_bytes_[4] = {};   // bit c: a key that starts with byte c
};

}  // namespace trovex::ignore
