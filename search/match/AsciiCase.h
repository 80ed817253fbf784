#pragma once

namespace trovex::match {

// The search's one case mapping, the "C" locale's: A-Z become a-z and every other byte,
// 0x80 and above included, stays as it is. The search string is lowered with it and the
// matcher compares under it, so the two cannot disagree.
namespace ascii_case {

// The bit that tells an ASCII letter's two cases apart.
constexpr unsigned char kCaseBit = 0x20;

constexpr bool IsLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr char ToLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c | kCaseBit) : c;
}

// Lowers the NUL-terminated string s in place.
inline void LowerInPlace(char* s)
{
    for (; *s != '\0'; ++s) {
        *s = ToLower(*s);
    }
}

}  // namespace ascii_case

}  // namespace trovex::match
