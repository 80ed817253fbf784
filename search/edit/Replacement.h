#pragma once
// Threads: immutable once made; Expand may be called from any number of threads at once.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trovex::match {
class RegexMatcher;
}

namespace trovex::edit {

// Why a replacement text was refused: what is wrong and the offset in the text where it is.
struct ReplacementError {
    std::string message;
    size_t offset = 0;
};

// The text written in place of each hit.
//
// Literal: the text itself, whatever it holds. With a regular expression, PCRE2's substitution
// rules (extended syntax off): `$$` is a dollar, `$0` the whole match, `$N` / `${N}` capture group
// N (the digits are read greedily, as PCRE2 and Perl read them), `$name` / `${name}` a named
// group; a group that did not take part inserts nothing; any other `$` is an error, as is a group
// the pattern does not have.
class Replacement {
  public:
    static std::unique_ptr<Replacement> Literal(std::string_view text);
    // The replacement for the hits of `matcher`, which must outlive it. Null with *error set
    // (error may be null) when the text is not valid for the pattern.
    static std::unique_ptr<Replacement>
    ForRegex(std::string_view text, const match::RegexMatcher& matcher, ReplacementError* error);
    ~Replacement();

    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // Appends to *out the text that replaces the hit of `length` bytes at byte `column` of
    // `line` (the whole line, without its '\n': lookbehind and `^` see the text before the hit).
    // With a regular expression the hit is matched again at its column, so that the groups are
    // the search's; false (nothing appended) when the pattern no longer matches exactly there,
    // or the engine gives up on the line. Literal: always true.
    bool Expand(std::string_view line, size_t column, size_t length, std::string* out) const;

    // Whether the text is the same for every hit (literal, or a pattern's text without a group).
    bool constant() const { return constant_; }

  private:
    // A piece of the parsed text: literal bytes, or a capture group's text.
    struct Piece {
        std::string literal;
        int group = -1;  // -1: the literal
    };

    Replacement() = default;

    std::string text_;  // the whole text when constant()
    std::vector<Piece> pieces_;
    const match::RegexMatcher* matcher_ = nullptr;  // null: literal
    bool constant_ = true;
};

}  // namespace trovex::edit
