/*
 * Turns a UTF-16 stream into UTF-8 and hands any other stream through. The first Read with room
 * for a byte looks for the mark and settles encoding_, which directs the later calls. UTF-16 bytes
 * gather in raw_ and leave it through a quick loop for ASCII runs or a general step for one code
 * point. Output that does not fit the caller's buffer waits in held_, which the next Read empties
 * first. A read error met while refilling is kept until the text before it is delivered.
 */
#include "search/source/Utf16Source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace trovex::source {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Writes cp as UTF-8 into out (room for 4 bytes); returns the length.
size_t EncodeUtf8(char32_t cp, char* out)
{
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    // Four bytes from 0x10000 up: U+1F600 becomes F0 9F 98 80.
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

Utf16Source::Utf16Source(ByteSource& inner) : inner_(inner) {}

Utf16Source::~Utf16Source() = default;

ssize_t Utf16Source::Read(char* buf, size_t cap)
{
    // This 0 says nothing about the stream's end, so encoding_ stays as it was.
    if (cap == 0) {
        return 0;
    }
    switch (encoding_) {
    case Encoding::kNotRead:
        return Sniff(buf, cap);
    case Encoding::kBytes:
        // Held bytes came before whatever the inner source gives next, so they must go out first.
        if (held_begin_ != held_end_) {
            return static_cast<ssize_t>(PassHeld(buf, cap));
        }
        return inner_.Read(buf, cap);
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be:
        return Decode(buf, cap);
    }
    return -1;
}

ssize_t Utf16Source::Sniff(char* buf, size_t cap)
{
    // The first bytes go straight into the reader's buffer, so a plain file costs no extra read
    // and no copy; only a one-byte buffer takes them through held_.
    const bool into_buf = cap >= 2;
    char* first = into_buf ? buf : held_;
    // The cap on room makes sure that what follows the mark fits into raw_ below.
    const size_t room = into_buf ? std::min(cap, kRawCapacity) : 2;
    size_t have = 0;
    ssize_t got = 0;
    // A source may give a single byte at a time, and the mark takes two.
    while (have < 2) {
        got = inner_.Read(first + have, room - have);
        if (got <= 0) {
            break;
        }
        have += std::min(static_cast<size_t>(got), room - have);
    }
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(first[i]); };
    const bool le = have >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
    const bool be = have >= 2 && byte(0) == 0xFE && byte(1) == 0xFF;
    if (!le && !be) {
        encoding_ = Encoding::kBytes;
        if (have == 0) {
            return got < 0 ? -1 : 0;
        }
        if (into_buf) {
            return static_cast<ssize_t>(have);
        }
        held_end_ = have;
        return static_cast<ssize_t>(PassHeld(buf, cap));
    }
    encoding_ = le ? Encoding::kUtf16Le : Encoding::kUtf16Be;
    raw_.reset(new (std::nothrow) char[kRawCapacity]);
    if (!raw_) {
        // Marked as ended with no bytes to decode, so a later Read does not try to refill the
        // buffer that is not there.
        raw_ended_ = true;
        raw_errno_ = ENOMEM;
        errno = ENOMEM;
        return -1;
    }
    raw_end_ = have - 2;
    std::memcpy(raw_.get(), first + 2, raw_end_);
    raw_ended_ = got <= 0;
    raw_errno_ = got < 0 ? failed_read_errno() : 0;
    return Decode(buf, cap);
}

ssize_t Utf16Source::Decode(char* buf, size_t cap)
{
    // The rest of the last code point goes out first. If it fills buf, the loop is skipped;
    // otherwise held_ is empty from here on.
    size_t out = PassHeld(buf, cap);
    while (out < cap) {
        out += DecodeAscii(buf + out, cap - out);
        if (out == cap) {
            break;
        }
        // Four bytes are the longest code point, a surrogate pair. With fewer, a pair could be cut
        // by the end of a read and wrongly decoded as a lone surrogate, so more is read until four
        // are there or the source ends.
        if (raw_end_ - raw_begin_ < 4 && !raw_ended_) {
            RefillRaw();
            continue;
        }
        if (raw_begin_ == raw_end_) {
            // The error is returned only by a Read that produced no text, so the text before it is
            // not lost. Clearing it makes the Read after that return 0.
            if (out == 0 && raw_errno_ != 0) {
                errno = raw_errno_;
                raw_errno_ = 0;
                return -1;
            }
            break;
        }
        char utf8[4];
        const size_t size = EncodeUtf8(NextCodePoint(), utf8);
        const size_t fits = std::min(size, cap - out);
        std::memcpy(buf + out, utf8, fits);
        out += fits;
        // With one byte of room, U+20AC (E2 82 AC) sends E2 out and leaves 82 AC in held_. The
        // buffer is then full, which ends the loop before held_ could be overwritten.
        if (fits < size) {
            held_begin_ = 0;
            held_end_ = size - fits;
            std::memcpy(held_, utf8 + fits, held_end_);
        }
    }
    return static_cast<ssize_t>(out);
}

void Utf16Source::RefillRaw()
{
    // Decode calls this with fewer than 4 bytes left, so the move is short and the read below has
    // room; a read of 0 bytes would look like the stream's end.
    const size_t left = raw_end_ - raw_begin_;
    std::memmove(raw_.get(), raw_.get() + raw_begin_, left);
    raw_begin_ = 0;
    raw_end_ = left;
    const ssize_t got = inner_.Read(raw_.get() + left, kRawCapacity - left);
    if (got <= 0) {
        raw_ended_ = true;
        raw_errno_ = got < 0 ? failed_read_errno() : 0;
        return;
    }
    raw_end_ += std::min(static_cast<size_t>(got), kRawCapacity - left);
}

size_t Utf16Source::DecodeAscii(char* out, size_t room)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(raw_.get() + raw_begin_);
    // A unit gives one output byte, so room limits the units too. An odd last byte is left to
    // NextCodePoint.
    const size_t units = std::min((raw_end_ - raw_begin_) / 2, room);
    // The byte that must be 0 for an ASCII unit, and the one that holds it.
    const size_t zero = encoding_ == Encoding::kUtf16Le ? 1 : 0;
    size_t n = 0;
    // In little-endian, "A" is 41 00: zero is 1, p[1] is 0 and p[0] is below 0x80. U+0100 is 00
    // 01, so p[1] stops the run.
    while (n < units && p[2 * n + zero] == 0 && p[2 * n + 1 - zero] < 0x80) {
        out[n] = static_cast<char>(p[2 * n + 1 - zero]);
        ++n;
    }
    raw_begin_ += 2 * n;
    return n;
}

char32_t Utf16Source::NextCodePoint()
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(raw_.get() + raw_begin_);
    const size_t left = raw_end_ - raw_begin_;
    if (left < 2) {
        raw_begin_ = raw_end_;  // an odd byte at the end
        return kReplacement;
    }
    const bool le = encoding_ == Encoding::kUtf16Le;
    const auto unit = [&](size_t at) {
        return static_cast<char16_t>(le ? p[at] | p[at + 1] << 8 : p[at] << 8 | p[at + 1]);
    };
    const char16_t first = unit(0);
    raw_begin_ += 2;
    // A low surrogate counts only behind a high one, and a valid pair consumes both below; one met
    // here stands alone.
    if (IsLowSurrogate(first)) {
        return kReplacement;
    }
    if (!IsHighSurrogate(first)) {
        return first;
    }
    if (left < 4 || !IsLowSurrogate(unit(2))) {
        return kReplacement;  // the unit after it, if any, is decoded on its own
    }
    raw_begin_ += 2;
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. unit counts from p, so moving
    // raw_begin_ does not shift it.
    return 0x10000 + ((static_cast<char32_t>(first) - 0xD800) << 10) +
           (static_cast<char32_t>(unit(2)) - 0xDC00);
}

size_t Utf16Source::PassHeld(char* buf, size_t cap)
{
    const size_t n = std::min(cap, held_end_ - held_begin_);
    std::memcpy(buf, held_ + held_begin_, n);
    held_begin_ += n;
    // Back to 0 once drained, so that equal indexes mean empty.
    if (held_begin_ == held_end_) {
        held_begin_ = held_end_ = 0;
    }
    return n;
}

}  // namespace trovex::source
