#pragma once
// Threads: plain functions on values.

#include <string>
#include <string_view>

namespace trovex::edit {

// A file's bytes as the search reads them (UTF-8, or the bytes as they are), and how to give
// them back.
struct FileText {
    enum class Encoding { kBytes, kUtf16Le, kUtf16Be };
    Encoding encoding = Encoding::kBytes;
    // What the search's lines and columns count in: the bytes themselves, or for UTF-16 the
    // decoded UTF-8 without the byte-order mark.
    std::string text;
};

enum class DecodeResult {
    kText,
    kBinary,        // a NUL byte outside UTF-16: never written
    kNotReversible  // UTF-16 with a lone surrogate or an odd last byte: it would not encode back
};

// Reads bytes the way the search does: a UTF-16 byte-order mark (FF FE, FE FF) starts UTF-16,
// decoded to UTF-8; anything else is taken as it is. Only text that encodes back to exactly the
// same bytes is kText.
DecodeResult DecodeFileText(std::string_view bytes, FileText* out);

// The bytes of `text` in `encoding`: a UTF-16 encoding gets its byte-order mark back. The text
// must be valid UTF-8 for a UTF-16 encoding (a decoded file with replacements of valid UTF-8);
// false when it is not.
bool EncodeFileText(FileText::Encoding encoding, std::string_view text, std::string* out);

}  // namespace trovex::edit
