#pragma once

namespace trovex::match {

// Whole-word searches count a hit only where the bytes on both sides of it are not word bytes
// (or are a line's edge). Word bytes are the ASCII letters, digits and underscore, whatever the
// encoding: every byte of a UTF-8 sequence is a non-word byte.
constexpr bool IsAsciiWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace trovex::match
