#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "search/source/ByteSource.h"

namespace trovex::source {

// Passes a stream on as UTF-8 text: one that begins with a UTF-16 byte-order mark (FF FE for
// little-endian, FE FF for big-endian) is decoded, the mark dropped; any other stream is passed
// on unchanged, without a copy.
//
// Decoding is stream-wise: a code unit or a surrogate pair split across the inner source's reads
// is joined, and a UTF-8 sequence that does not fit the reader's buffer is finished on the next
// Read. A lone surrogate or a last odd byte becomes U+FFFD. Line ends are decoded like any other
// character, so lines keep the numbers they have in the file.
//
// Used by one thread at a time, like the source it wraps.
class Utf16Source : public ByteSource {
  public:
    enum class Encoding {
        kNotRead,  // nothing was read yet
        kBytes,    // no byte-order mark: passed on as it is
        kUtf16Le,
        kUtf16Be,
    };

    // The inner source is not owned and must outlive this one.
    explicit Utf16Source(ByteSource& inner);
    ~Utf16Source() override;

    Utf16Source(const Utf16Source&) = delete;
    Utf16Source& operator=(const Utf16Source&) = delete;

    // Returns -1 on the inner source's read error, after the text decoded before it (what was
    // read is decoded as at the stream's end), or when the decoding buffer cannot be allocated.
    ssize_t Read(char* buf, size_t cap) override;

    Encoding encoding() const { return encoding_; }

  private:
    static constexpr size_t kRawCapacity = 64 * 1024;

    ssize_t Sniff(char* buf, size_t cap);
    ssize_t Decode(char* buf, size_t cap);
    // Moves the undecoded bytes to the front and reads more after them.
    void RefillRaw();
    // Decodes the run of ASCII units that starts the undecoded bytes, up to room of them, into
    // out; returns how many. Most text is mostly ASCII: this spares it the general path.
    size_t DecodeAscii(char* out, size_t room);
    // Decodes one code point from the undecoded bytes (at least 4 of them, or all that are
    // left at the end) and consumes it.
    char32_t NextCodePoint();
    size_t PassHeld(char* buf, size_t cap);

    ByteSource& inner_;
    Encoding encoding_ = Encoding::kNotRead;

    // Undecoded bytes of a UTF-16 stream: raw_[raw_begin_, raw_end_).
    std::unique_ptr<char[]> raw_;
    size_t raw_begin_ = 0;
    size_t raw_end_ = 0;
    bool raw_ended_ = false;  // the inner source has no more bytes
    int raw_errno_ = 0;       // and the errno of the read error it ended on, 0 when none

    // Bytes read or encoded but not passed on yet: the first bytes of a plain stream read
    // into a one-byte buffer, or the rest of a UTF-8 sequence that did not fit.
    char held_[4] = {};
    size_t held_begin_ = 0;
    size_t held_end_ = 0;
};

}  // namespace trovex::source
