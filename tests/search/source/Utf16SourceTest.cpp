/*
 * Checks a stream that turns marked UTF-16 into UTF-8 and hands unmarked bytes on as they are. Raw
 * input is built in memory, wrapped in a source that delivers it in pieces or fails at its end,
 * and pulled through the decoder under test. Expected text comes from a table, or, for random
 * input, from one large read of the same bytes. The encoding is asked for before and after
 * draining, since reading is what settles it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "search/source/MemorySource.h"
#include "search/source/Utf16Source.h"
#include "tests/search/source/SourceTesting.h"

using namespace trovex::source;

namespace {

using Encoding = Utf16Source::Encoding;

// The bytes of code units in the given order, after a byte-order mark unless `bom` is false.
std::string Utf16Bytes(const std::u16string& units, bool little_endian, bool bom = true)
{
    std::string bytes;
    if (bom) {
        // Neither mark contains a zero byte, so assigning from a C string keeps both bytes.
        bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    }
    // Units are written one by one with no check of pairing, so lone surrogates reach the decoder
    // as given. For example, 0x4E2D becomes 2D 4E in little-endian order and 4E 2D in big-endian.
    for (char16_t unit : units) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += little_endian ? low : high;
        bytes += little_endian ? high : low;
    }
    return bytes;
}

// U+FFFD in UTF-8, three bytes for each malformed piece of input.
const std::string kReplacement = "\xEF\xBF\xBD";

struct DecodeCase {
    const char* name;
    std::string raw;
    std::string text;  // what the stream yields
    Encoding encoding;
};

TEST(Utf16SourceTest, DecodesAfterAByteOrderMarkAndPassesOtherBytesOn)
{
    // The appended "b" is half a unit: 61 00 62 after the mark must give "a" and one replacement,
    // not a "b".
    const std::string tail_le = Utf16Bytes(u"a", true) + "b";
    const std::string tail_be = Utf16Bytes(u"a", false) + "b";
    // A pair joins into one character: D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = U+1F600, four
    // bytes in UTF-8. A high half followed by anything but a low one is replaced alone, and the
    // unit after it is still decoded, so a second high half can pair up. Texts with a NUL carry an
    // explicit length, as a C string would end there.
    const DecodeCase cases[] = {
        {"little-endian", Utf16Bytes(u"one\ntwo\r\n", true), "one\ntwo\r\n", Encoding::kUtf16Le},
        {"big-endian", Utf16Bytes(u"one\ntwo\r\n", false), "one\ntwo\r\n", Encoding::kUtf16Be},
        {"mark only, LE", "\xFF\xFE", "", Encoding::kUtf16Le},
        {"mark only, BE", "\xFE\xFF", "", Encoding::kUtf16Be},
        {"two- and three-byte characters", Utf16Bytes(u"\u00E9\u4E2D\uFFFF", true),
         "\xC3\xA9\xE4\xB8\xAD\xEF\xBF\xBF", Encoding::kUtf16Le},
        // Units whose low byte is zero: not ASCII, whichever the byte order.
        {"a zero low byte, LE", Utf16Bytes(u"\u4100A\u0100", true),
         "\xE4\x84\x80"
         "A\xC4\x80",
         Encoding::kUtf16Le},
        {"a zero low byte, BE", Utf16Bytes(u"\u4100A\u0100", false),
         "\xE4\x84\x80"
         "A\xC4\x80",
         Encoding::kUtf16Be},
        {"a surrogate pair", Utf16Bytes(u"x\U0001F600y", false), "x\xF0\x9F\x98\x80y",
         Encoding::kUtf16Be},
        {"the highest pair", Utf16Bytes(u"\U0010FFFF", true), "\xF4\x8F\xBF\xBF",
         Encoding::kUtf16Le},
        {"a lone high surrogate at the end", Utf16Bytes(u"a\xD83D", true), "a" + kReplacement,
         Encoding::kUtf16Le},
        {"a high surrogate before a letter", Utf16Bytes(u"\xD83Dz", true), kReplacement + "z",
         Encoding::kUtf16Le},
        {"two high surrogates, then a low", Utf16Bytes(u"\xD83D\xD83D\xDE00", true),
         kReplacement + "\xF0\x9F\x98\x80", Encoding::kUtf16Le},
        {"a lone low surrogate", Utf16Bytes(u"\xDE00q", false), kReplacement + "q",
         Encoding::kUtf16Be},
        {"an odd last byte, LE", tail_le, "a" + kReplacement, Encoding::kUtf16Le},
        {"an odd last byte, BE", tail_be, "a" + kReplacement, Encoding::kUtf16Be},
        {"a high surrogate and an odd byte", Utf16Bytes(u"\xD83D", true) + "\x3D",
         kReplacement + kReplacement, Encoding::kUtf16Le},
        {"U+0000 stays a NUL", Utf16Bytes(std::u16string(u"a\0b", 3), true), std::string("a\0b", 3),
         Encoding::kUtf16Le},
        {"a mark later on is a character", Utf16Bytes(u"\uFEFFa", true),
         "\xEF\xBB\xBF"
         "a",
         Encoding::kUtf16Le},
        {"empty", "", "", Encoding::kBytes},
        {"one byte of a mark", "\xFF", "\xFF", Encoding::kBytes},
        {"no mark: NULs of UTF-16 pass on", Utf16Bytes(u"ab", true, false),
         std::string("a\0b\0", 4), Encoding::kBytes},
        {"a UTF-8 mark passes on", "\xEF\xBB\xBFx", "\xEF\xBB\xBFx", Encoding::kBytes},
        {"FF FF is no mark", "\xFF\xFFz", "\xFF\xFFz", Encoding::kBytes},
    };
    // Whatever the reads: whole, cut into single bytes on either side, or in odd pieces.
    const struct {
        // A cap of 1 makes a three-byte character span three reads, so decoded bytes must carry
        // over between calls. Inner pieces of 3 bytes end the first one after the mark and half a
        // unit.
        size_t cap;
        size_t inner_chunk;
    } reads[] = {{4096, 0}, {1, 0}, {4096, 1}, {1, 1}, {2, 3}, {3, 5}};
    for (const DecodeCase& c : cases) {
        for (const auto& r : reads) {
            SCOPED_TRACE(::testing::Message()
                         << c.name << ", reads of " << r.cap << ", inner " << r.inner_chunk);
            // Draining uses up the input and settles the encoding, so each combination needs a
            // fresh pair.
            MemorySource inner(c.raw, r.inner_chunk);
            Utf16Source source(inner);
            EXPECT_EQ(source.encoding(), Encoding::kNotRead);
            EXPECT_EQ(DrainSource(source, r.cap, r.cap), c.text);
            EXPECT_EQ(source.encoding(), c.encoding);
        }
    }
}

// Random units, surrogates and lone halves among them, cut into reads of every size: the stream
// decodes to the text it gives when read whole.
TEST(Utf16SourceTest, DecodesTheSameWhereverTheReadsCutTheStream)
{
    // The fixed seed gives the same units on each run, so a failure can be repeated.
    std::mt19937 random(17);
    std::u16string units;
    const char16_t picks[] = {u'a', u'\n', u'\r', 0x00E9, 0x4E2D, 0xD83D, 0xDE00, 0xFFFD, 0};
    for (int i = 0; i < 100000; ++i) {
        units += picks[random() % std::size(picks)];
    }
    for (bool little_endian : {true, false}) {
        // Mark, 100000 units and the odd byte make 200003 bytes, so even the largest cap below
        // needs several reads.
        std::string raw = Utf16Bytes(units, little_endian) + "!";  // and an odd last byte
        MemorySource whole_inner(raw);
        Utf16Source whole(whole_inner);
        const std::string expected = DrainSource(whole, 1 << 20, 1 << 20);
        // A unit gives at least one byte and a pair four for its two, so the text must outgrow the
        // unit count. This keeps the comparisons below from passing on empty output.
        ASSERT_GT(expected.size(), units.size());
        for (size_t cap : {1u, 2u, 3u, 7u, 4096u, 65536u}) {
            // 4093 is odd while units start at even offsets, so the first piece ends inside a
            // unit.
            for (size_t chunk : {0u, 1u, 3u, 4093u}) {
                SCOPED_TRACE(::testing::Message() << "reads of " << cap << ", inner " << chunk);
                MemorySource inner(raw, chunk);
                Utf16Source source(inner);
                EXPECT_EQ(DrainSource(source, cap, cap), expected);
            }
        }
    }
}

TEST(Utf16SourceTest, ReportsAReadErrorAfterTheTextDecodedBeforeIt)
{
    // What was read is decoded as at the stream's end: the unit cut in half is replaced.
    const std::string raw = Utf16Bytes(u"ok", true) + "\x41";
    FailingSource inner(raw);
    Utf16Source source(inner);
    char buf[64];
    // Two letters and the three bytes of the replacement: the failure must not hide text already
    // decoded.
    ASSERT_EQ(source.Read(buf, sizeof buf), 5);
    EXPECT_EQ(std::string(buf, 5), "ok" + kReplacement);
    // The held-back error is reported once; after it the stream reads as ended.
    EXPECT_EQ(source.Read(buf, sizeof buf), -1);
    EXPECT_EQ(source.Read(buf, sizeof buf), 0);

    // With nothing decoded before the failure, the very first read returns the error.
    FailingSource plain("");
    Utf16Source failed(plain);
    EXPECT_EQ(failed.Read(buf, sizeof buf), -1);
}

}  // namespace
