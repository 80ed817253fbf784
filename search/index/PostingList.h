#pragma once
// The blocks that hold one trigram, encoded: ascending block numbers as varint deltas, or, where
// the trigram is in so many blocks that it is shorter, a bitmap over every block of the index.
//
// Threads: the builder appends on its own thread; an encoded list is read-only and read at once
// by any number of searches.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trovex::index {

// A list being built: block numbers come in ascending order, each once.
class PostingBuilder {
  public:
    // False when `block` is the last one added (a trigram seen again in the same block).
    bool Add(uint32_t block)
    {
        if (count_ > 0 && block == last_)
            return false;
        AppendVarint(count_ == 0 ? block : block - last_);
        last_ = block;
        ++count_;
        return true;
    }
    uint32_t count() const { return count_; }
    size_t Bytes() const { return deltas_.capacity(); }
    // The size of the encoded list, for an index of `total_blocks` blocks: that of the shorter
    // of the two forms.
    size_t EncodedSize(uint32_t total_blocks) const;
    // Appends the encoded list (EncodedSize bytes) to `out`.
    void AppendEncoded(uint32_t total_blocks, std::string* out) const;

  private:
    static size_t BitmapBytes(uint32_t total_blocks) { return (size_t{total_blocks} + 7) / 8; }
    void AppendVarint(uint32_t value)
    {
        while (value >= 0x80) {
            deltas_.push_back(static_cast<char>(value | 0x80));
            value >>= 7;
        }
        deltas_.push_back(static_cast<char>(value));
    }

    std::string deltas_;
    uint32_t last_ = 0;
    uint32_t count_ = 0;
};

// The block numbers of an encoded list, ascending. Empty when `encoded` is damaged.
std::vector<uint32_t> decode_postings(std::string_view encoded);
// How many blocks an encoded list holds, without decoding it.
uint32_t posting_count(std::string_view encoded);
// Keeps of `blocks` (ascending) those the encoded list holds too, without decoding the list into
// memory of its own. A damaged list keeps none.
void keep_listed(std::string_view encoded, std::vector<uint32_t>* blocks);

}  // namespace trovex::index
