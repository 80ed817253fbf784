/*
 * Turns a file's bytes into the text that edits are made in, and back again. DecodeFileText picks
 * the encoding from the byte-order mark and records it in the FileText; the caller passes that
 * encoding to EncodeFileText with the edited text. UTF-16 goes through UTF-8 in between, and both
 * directions refuse input they cannot convert exactly instead of putting in a replacement
 * character. Other bytes pass through unchanged.
 */
#include "search/edit/FileText.h"

#include <cstdint>
#include <cstring>

namespace trovex::edit {

namespace {

void AppendUtf8(char32_t cp, std::string* out)
{
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes UTF-16 after its byte-order mark; false at a lone surrogate or an odd last byte, which
// the search shows as U+FFFD and which could not be written back as they were.
bool DecodeUtf16(std::string_view units, bool big_endian, std::string* out)
{
    if (units.size() % 2 != 0) {
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(units.data());
    const size_t n = units.size() / 2;
    // Only a guess to save reallocations: one unit can take up to three bytes of UTF-8, and the
    // string grows if needed.
    out->reserve(n + n / 2);
    auto unit = [&](size_t i) -> char32_t {
        return big_endian ? (char32_t{p[2 * i]} << 8) | p[2 * i + 1]
                          : (char32_t{p[2 * i + 1]} << 8) | p[2 * i];
    };
    for (size_t i = 0; i < n; ++i) {
        char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= n) {
                return false;
            }
            const char32_t low = unit(i + 1);
            if (low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            // Each surrogate carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600, and the extra ++i skips the low half.
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        }
        AppendUtf8(u, out);
    }
    return true;
}

// The next code point of valid UTF-8 at *i, advancing it; false when the bytes are not UTF-8.
bool NextUtf8(std::string_view text, size_t* i, char32_t* cp)
{
    // *i must be below text.size(), as the lead byte is read unchecked. On false, *i and *cp are
    // left as they were.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char lead = p[*i];
    size_t extra = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        *cp = lead;
        ++*i;
        return true;
    }
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, value = lead & 0x07;
    } else {
        return false;
    }
    // The last continuation byte sits at *i + extra and must lie inside the text. A three-byte
    // sequence at 5 needs a size of at least 8.
    if (*i + extra >= text.size()) {
        return false;
    }
    for (size_t k = 1; k <= extra; ++k) {
        if ((p[*i + k] & 0xC0) != 0x80) {
            return false;
        }
        value = (value << 6) | (p[*i + k] & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Rejects what the bit patterns alone would let through: overlong forms (C0 80 decodes to 0,
    // below the minimum of 0x80 for two bytes), values past the Unicode range, and surrogates,
    // which would encode to a lone half.
    if (value < kMin[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return false;
    }
    *cp = value;
    *i += extra + 1;
    return true;
}

// u must fit in 16 bits; EncodeFileText splits larger code points before calling.
void AppendUnit(char32_t u, bool big_endian, std::string* out)
{
    const char hi = static_cast<char>(u >> 8);
    const char lo = static_cast<char>(u & 0xFF);
    out->push_back(big_endian ? hi : lo);
    out->push_back(big_endian ? lo : hi);
}

}  // namespace

DecodeResult DecodeFileText(std::string_view bytes, FileText* out)
{
    out->text.clear();
    // Tested before the NUL check, because plain ASCII text in UTF-16 has a zero in every unit and
    // would otherwise count as binary.
    if (bytes.size() >= 2 && (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))) {
        const bool big_endian = bytes[0] == '\xFE';
        out->encoding = big_endian ? FileText::Encoding::kUtf16Be : FileText::Encoding::kUtf16Le;
        return DecodeUtf16(bytes.substr(2), big_endian, &out->text) ? DecodeResult::kText
                                                                    : DecodeResult::kNotReversible;
    }
    out->encoding = FileText::Encoding::kBytes;
    if (std::memchr(bytes.data(), 0, bytes.size()) != nullptr) {
        return DecodeResult::kBinary;
    }
    out->text.assign(bytes);
    return DecodeResult::kText;
}

bool EncodeFileText(FileText::Encoding encoding, std::string_view text, std::string* out)
{
    out->clear();
    if (encoding == FileText::Encoding::kBytes) {
        out->assign(text);
        return true;
    }
    const bool big_endian = encoding == FileText::Encoding::kUtf16Be;
    // An upper bound: one byte of UTF-8 becomes at most one unit of two bytes, and four bytes
    // become a pair of units, also four.
    out->reserve(2 + 2 * text.size());
    out->append(big_endian ? "\xFE\xFF" : "\xFF\xFE", 2);
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        if (!NextUtf8(text, &i, &cp)) {
            // *out then holds the mark and the part encoded so far, so the caller must not write
            // it.
            return false;
        }
        if (cp >= 0x10000) {
            // The reverse of the decoding: 0x1F600 less 0x10000 is 0xF600, whose upper ten bits
            // 0x3D give D83D and lower ten 0x200 give DE00.
            cp -= 0x10000;
            AppendUnit(0xD800 + (cp >> 10), big_endian, out);
            AppendUnit(0xDC00 + (cp & 0x3FF), big_endian, out);
        } else {
            AppendUnit(cp, big_endian, out);
        }
    }
    return true;
}

}  // namespace trovex::edit
