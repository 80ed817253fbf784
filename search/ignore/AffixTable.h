#pragma once
// Literal keys, each with a dense id, asked which of them a text begins or ends with: a hash
// look-up per distinct key length, not a compare per key, so a rule file of many `literal*` or
// `*literal` rules costs a few look-ups per name.
//
// Built by one thread; once built it is only read, and then any number of threads may ask.

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "search/ignore/LiteralTable.h"

namespace trovex::ignore {

class AffixTable {
  public:
    enum class End { kPrefix, kSuffix };

    // The key's id: a new one (the count so far) if it was not in the table.
    uint32_t Add(std::string_view key)
    {
        const auto length = static_cast<uint32_t>(key.size());
        auto at = std::lower_bound(lengths_.begin(), lengths_.end(), length);
        if (at == lengths_.end() || *at != length)
            lengths_.insert(at, length);
        return keys_.Add(key);
    }

    // Calls visit(id) for each key that `text` begins (kPrefix) or ends (kSuffix) with.
    template <class Visit>
    void ForEachKeyAt(End end, std::string_view text, Visit visit) const
    {
        for (uint32_t length : lengths_) {
            if (length > text.size())
                return;
            const uint32_t id = keys_.Find(end == End::kPrefix ? text.substr(0, length)
                                                               : text.substr(text.size() - length));
            if (id != LiteralTable::kAbsent)
                visit(id);
        }
    }

    size_t size() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }

  private:
    LiteralTable keys_;
    std::vector<uint32_t> lengths_;  // of the keys, distinct, ascending
};

}  // namespace trovex::ignore
