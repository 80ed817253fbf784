#pragma once
// A trigram as the index keys it: three bytes, ASCII letters folded to lower case, packed into 24
// bits. Folding lets one index answer a search that ignores case as well as one that does not
// (the latter checks more candidates, never fewer).

#include <cstdint>
#include <string_view>
#include <vector>

namespace trovex::index {

constexpr uint32_t kTrigramSpace = 1u << 24;

inline unsigned char fold_byte(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// The trigram that ends with `c`, `key` being the one that ended with the byte before.
inline uint32_t next_trigram(uint32_t key, unsigned char c)
{
    return ((key << 8) | fold_byte(c)) & (kTrigramSpace - 1);
}

// Appends the trigram of each three-byte window of `text` (duplicates included).
inline void append_trigrams(std::string_view text, std::vector<uint32_t>* out)
{
    uint32_t key = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        key = next_trigram(key, static_cast<unsigned char>(text[i]));
        if (i >= 2)
            out->push_back(key);
    }
}

}  // namespace trovex::index
