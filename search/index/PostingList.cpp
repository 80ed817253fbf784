/*
 * Encodes a trigram's block numbers as a compact byte string and reads them back. The builder's
 * varint deltas are written as they are or replayed into a bitmap, whichever is shorter, behind a
 * form byte and a count. Both readers choose their path by that form byte, so they depend on the
 * header size and bit order the writer uses.
 */
#include "search/index/PostingList.h"

#include <algorithm>
#include <cstring>

namespace trovex::index {

namespace {

// The first byte of an encoded list says its form; four bytes of count follow.
constexpr char kDeltas = 'd';
constexpr char kBitmap = 'b';
constexpr size_t kHeader = 5;

// The varint at `*at` in `bytes`, `*at` moved past it; a damaged one (cut short, too long) reads
// as what its bytes give.
uint32_t read_varint(std::string_view bytes, size_t* at)
{
    // Seven bits a byte, lowest first: 0xAC 0x02 gives 44 + (2 << 7) = 300. At least one byte is
    // taken while any remain, which is what ends the callers' loops.
    uint32_t value = 0;
    for (int shift = 0; *at < bytes.size() && shift < 35; shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes[(*at)++]);
        value |= static_cast<uint32_t>(byte & 0x7F) << shift;
        if (byte < 0x80)
            break;
    }
    return value;
}

void append_u32(std::string* out, uint32_t value)
{
    char bytes[4];
    memcpy(bytes, &value, 4);
    out->append(bytes, 4);
}

}  // namespace

size_t PostingBuilder::EncodedSize(uint32_t total_blocks) const
{
    return kHeader + std::min(BitmapBytes(total_blocks), deltas_.size());
}

void PostingBuilder::AppendEncoded(uint32_t total_blocks, std::string* out) const
{
    const size_t bitmap_bytes = BitmapBytes(total_blocks);
    // A tie goes to the deltas: 100 blocks need a 13-byte bitmap, so 13 bytes of deltas are copied
    // and 14 become a bitmap.
    if (bitmap_bytes >= deltas_.size()) {
        out->push_back(kDeltas);
        append_u32(out, count_);
        out->append(deltas_);
        return;
    }
    out->push_back(kBitmap);
    append_u32(out, count_);
    const size_t bits_at = out->size();
    out->append(bitmap_bytes, '\0');
    // Taken after the append, which may move the string's storage.
    char* bits = out->data() + bits_at;
    uint32_t block = 0;
    bool first = true;
    for (size_t at = 0; at < deltas_.size();) {
        const uint32_t delta = read_varint(deltas_, &at);
        block = first ? delta : block + delta;
        first = false;
        bits[block / 8] = static_cast<char>(bits[block / 8] | (1 << (block % 8)));
    }
}

uint32_t posting_count(std::string_view encoded)
{
    if (encoded.size() < kHeader)
        return 0;
    uint32_t count;
    memcpy(&count, encoded.data() + 1, 4);
    return count;
}

std::vector<uint32_t> decode_postings(std::string_view encoded)
{
    std::vector<uint32_t> blocks;
    if (encoded.size() < kHeader)
        return blocks;
    const uint32_t count = posting_count(encoded);
    const std::string_view body = encoded.substr(kHeader);
    // Bounded by the body, at most eight blocks a byte, so that a damaged count cannot reserve a
    // huge vector.
    blocks.reserve(std::min<size_t>(count, body.size() * 8));
    if (encoded[0] == kBitmap) {
        for (size_t byte = 0; byte < body.size(); ++byte) {
            // Takes the lowest set bit, then clears it, so blocks come out ascending: 0x14 in byte
            // 1 gives 10 and 12.
            for (unsigned bits = static_cast<unsigned char>(body[byte]); bits != 0;
                 bits &= bits - 1)
                blocks.push_back(static_cast<uint32_t>(byte * 8 + __builtin_ctz(bits)));
        }
        return blocks;
    }
    uint32_t block = 0;
    for (size_t at = 0; at < body.size();) {
        const uint32_t delta = read_varint(body, &at);
        block = blocks.empty() ? delta : block + delta;
        blocks.push_back(block);
    }
    return blocks;
}

void keep_listed(std::string_view encoded, std::vector<uint32_t>* blocks)
{
    if (encoded.size() < kHeader) {
        blocks->clear();
        return;
    }
    const std::string_view body = encoded.substr(kHeader);
    size_t kept = 0;
    if (encoded[0] == kBitmap) {
        for (const uint32_t block : *blocks) {
            // A block past the bitmap's end counts as not listed.
            if (block / 8 < body.size() &&
                (static_cast<unsigned char>(body[block / 8]) >> (block % 8) & 1) != 0)
                (*blocks)[kept++] = block;
        }
        blocks->resize(kept);
        return;
    }
    // Both ascending: one pass over the deltas, the kept ones moved down in place.
    size_t next = 0;
    uint32_t listed = 0;
    bool first = true;
    for (size_t at = 0; at < body.size() && next < blocks->size();) {
        const uint32_t delta = read_varint(body, &at);
        listed = first ? delta : listed + delta;
        first = false;
        // With blocks {3, 7, 9} and a list of 5 and 7: 5 passes over 3, 7 is kept, and the final
        // resize drops 9.
        while (next < blocks->size() && (*blocks)[next] < listed)
            ++next;
        if (next < blocks->size() && (*blocks)[next] == listed)
            (*blocks)[kept++] = (*blocks)[next++];
    }
    blocks->resize(kept);
}

}  // namespace trovex::index
