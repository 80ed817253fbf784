#pragma once
// Glob matching with git's wildmatch semantics, over bytes.
//
//   `?`      any one byte (not `/` in path mode)
//   `*`      any run of bytes (not crossing `/` in path mode)
//   `**`     in path mode, any run including `/`, when it stands as a whole component:
//            a leading `**/`, a trailing `/**` or a middle `/**/` (which also matches one `/`);
//            elsewhere it is a `*`
//   `[...]`  one byte of a set: ranges `a-z`, a leading `!` or `^` negates, a `]` first is
//            literal, `\` escapes, POSIX classes `[:alpha:]` and the like (ASCII only);
//            never `/` in path mode
//   `\x`     the byte x itself
//
// A malformed pattern (an unclosed `[`, an unknown `[:class:]`, a trailing `\`) matches
// nothing. Bytes >= 0x80 are compared as bytes and belong to no class. Case counts.
// Pure and reentrant; any thread may call it.

#include <string_view>

namespace trovex::ignore {

enum class WildMode {
    kBaseName,  // the text holds no `/` to care about: `*` and `**` match any run
    kPath,      // `/` separates components, as described above
};

bool wild_match(std::string_view pattern, std::string_view text, WildMode mode);

}  // namespace trovex::ignore
